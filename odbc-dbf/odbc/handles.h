#pragma once
// The objects behind the ODBC handles. A handle given to the driver manager is the address of one
// of these; the parent owns it (the environment its connections, the connection its statements)
// and releasing the handle destroys it.
#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/database.h"
#include "odbc/diagnostics.h"
#include "odbc/result_set.h"

namespace dbfodbc {

enum class HandleKind : uint32_t {
    Environment = 0x454e5631,
    Connection = 0x44424331,
    Statement = 0x53544d31,
    Descriptor = 0x44455331,
};

// Every live handle is in a registry, so that a freed or made-up handle is told from a live one
// without reading the memory it points to.
struct Handle {
    explicit Handle(HandleKind k);
    virtual ~Handle();
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    // The lock that serializes calls on this handle: its own for an environment, its
    // connection's for everything under one (a Database serves one thread at a time).
    virtual std::mutex* Lock() { return nullptr; }

    HandleKind kind;
    Diagnostics diag;
};

class Connection;
class Statement;

class Environment : public Handle {
  public:
    Environment() : Handle(HandleKind::Environment) {}
    std::mutex* Lock() override { return &mutex; }

    Connection& AddConnection();
    bool RemoveConnection(Connection* c);
    bool HasConnections() const { return !connections_.empty(); }

    std::mutex mutex;
    SQLINTEGER odbcVersion = SQL_OV_ODBC3;
    SQLINTEGER outputNts = SQL_TRUE;

  private:
    std::list<std::unique_ptr<Connection>> connections_;
};

class Connection : public Handle {
  public:
    explicit Connection(Environment& e) : Handle(HandleKind::Connection), env(e) {}

    Statement& AddStatement();
    bool RemoveStatement(Statement* s);
    void DropStatements() { statements_.clear(); }

    std::mutex* Lock() override { return &mutex; }
    bool Connected() const { return database != nullptr; }
    bool ReadOnly() const { return accessMode == SQL_MODE_READ_ONLY; }

    Environment& env;
    std::mutex mutex;
    std::unique_ptr<dbf::Database> database;
    std::string dsn;
    std::string folderBeforeConnect;  // SQL_ATTR_CURRENT_CATALOG set before connecting
    SQLUINTEGER accessMode = SQL_MODE_READ_WRITE;
    SQLUINTEGER autocommit = SQL_AUTOCOMMIT_ON;
    SQLUINTEGER loginTimeout = 0;
    SQLUINTEGER connectionTimeout = 0;
    SQLUINTEGER metadataId = SQL_FALSE;

  private:
    std::list<std::unique_ptr<Statement>> statements_;
};

// The four descriptors the driver manager asks every statement for. Their fields live in the
// statement; the objects exist so that the handles are real.
class Descriptor : public Handle {
  public:
    explicit Descriptor(Statement& s) : Handle(HandleKind::Descriptor), statement(s) {}
    std::mutex* Lock() override;
    Statement& statement;
};

struct Binding {
    SQLSMALLINT cType = SQL_C_CHAR;
    SQLPOINTER target = nullptr;
    SQLLEN bufferLength = 0;
    SQLLEN* lengthOrIndicator = nullptr;
};

// A value bound to a parameter marker by SQLBindParameter.
struct ParameterBinding {
    SQLSMALLINT cType = SQL_C_CHAR;
    SQLSMALLINT sqlType = SQL_VARCHAR;
    SQLPOINTER value = nullptr;
    SQLLEN bufferLength = 0;
    SQLLEN* lengthOrIndicator = nullptr;
};

// How much of a column SQLGetData has handed out since the last fetch.
struct GetDataState {
    SQLUSMALLINT column = 0;
    SQLSMALLINT cType = 0;
    size_t offset = 0;
    bool done = false;
    std::string converted;  // the value in the requested C type, for character pieces
};

class Statement : public Handle {
  public:
    explicit Statement(Connection& c)
        : Handle(HandleKind::Statement), conn(c), ard(*this), apd(*this), ird(*this), ipd(*this) {}

    std::mutex* Lock() override { return conn.Lock(); }
    void CloseCursor() {
        cursor.reset();
        getData = {};
    }

    Connection& conn;
    Descriptor ard, apd, ird, ipd;

    std::optional<std::string> prepared;  // text of SQLPrepare, until the next one
    // The columns a prepared SELECT will have, found before it is executed.
    std::optional<std::vector<ResultColumn>> preparedColumns;
    std::optional<Cursor> cursor;
    SQLLEN rowCount = -1;
    std::map<SQLUSMALLINT, Binding> bindings;
    std::map<SQLUSMALLINT, ParameterBinding> parameters;
    GetDataState getData;

    SQLULEN rowArraySize = 1;
    SQLULEN rowBindType = SQL_BIND_BY_COLUMN;
    SQLULEN* rowBindOffset = nullptr;
    SQLULEN* rowsFetched = nullptr;
    SQLUSMALLINT* rowStatus = nullptr;
    SQLULEN maxRows = 0;
    SQLULEN maxLength = 0;
    SQLULEN queryTimeout = 0;
    SQLULEN noScan = SQL_NOSCAN_OFF;
    SQLULEN retrieveData = SQL_RD_ON;
    SQLULEN paramsetSize = 1;
    SQLULEN* paramsProcessed = nullptr;
    SQLUSMALLINT* paramStatus = nullptr;
    SQLULEN paramBindType = SQL_PARAM_BIND_BY_COLUMN;
    SQLULEN* paramBindOffset = nullptr;
    SQLULEN metadataId = SQL_FALSE;
};

// The object behind a live handle of the expected kind, or nullptr.
Environment* AsEnvironment(SQLHANDLE h);
Connection* AsConnection(SQLHANDLE h);
Statement* AsStatement(SQLHANDLE h);
Descriptor* AsDescriptor(SQLHANDLE h);
Handle* AsHandle(SQLSMALLINT type, SQLHANDLE h);

// Environments have no parent: the driver keeps them.
Environment& NewEnvironment();
bool FreeEnvironment(Environment* env);

}  // namespace dbfodbc
