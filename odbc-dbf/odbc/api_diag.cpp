// Reading the diagnostics of the last call on a handle. These two leave them in place.
#include <sql.h>
#include <sqlext.h>

#include <cstring>
#include <mutex>
#include <string>

#include "odbc/handles.h"
#include "odbc/strings.h"

using namespace dbfodbc;

namespace {

// Class and subclass origin: ODBC's own states, or those of the SQL standard.
const char* Origin(const std::string& sqlstate, bool subclass) {
    const std::string cls = sqlstate.substr(0, 2);
    if (cls == "IM" || cls == "HY") return "ODBC 3.0";
    if (subclass && sqlstate.size() == 5 && sqlstate[2] == 'S') return "ODBC 3.0";
    return "ISO 9075";
}

std::string ServerName(SQLSMALLINT type, Handle* h) {
    if (type == SQL_HANDLE_DBC) return static_cast<Connection*>(h)->dsn;
    if (type == SQL_HANDLE_STMT) return static_cast<Statement*>(h)->conn.dsn;
    return {};
}

}  // namespace

extern "C" {

SQLRETURN SQL_API SQLGetDiagRec(SQLSMALLINT HandleType, SQLHANDLE Handle, SQLSMALLINT RecNumber,
                                SQLCHAR* Sqlstate, SQLINTEGER* NativeError, SQLCHAR* MessageText,
                                SQLSMALLINT BufferLength, SQLSMALLINT* TextLength) {
    dbfodbc::Handle* h = AsHandle(HandleType, Handle);
    if (h == nullptr) return SQL_INVALID_HANDLE;
    std::unique_lock<std::mutex> lock;
    if (std::mutex* m = h->Lock()) lock = std::unique_lock(*m);
    if (RecNumber <= 0 || BufferLength < 0) return SQL_ERROR;
    const auto& records = h->diag.Records();
    if (static_cast<size_t>(RecNumber) > records.size()) return SQL_NO_DATA;
    const DiagRecord& r = records[static_cast<size_t>(RecNumber) - 1];
    if (Sqlstate != nullptr) {
        std::memset(Sqlstate, 0, 6);
        std::memcpy(Sqlstate, r.sqlstate.data(), std::min<size_t>(5, r.sqlstate.size()));
    }
    if (NativeError != nullptr) *NativeError = 0;
    Diagnostics scratch;  // truncating a message adds no record to the handle
    return OutputText(scratch, r.message, MessageText, BufferLength, TextLength);
}

SQLRETURN SQL_API SQLGetDiagField(SQLSMALLINT HandleType, SQLHANDLE Handle, SQLSMALLINT RecNumber,
                                  SQLSMALLINT DiagIdentifier, SQLPOINTER DiagInfo,
                                  SQLSMALLINT BufferLength, SQLSMALLINT* StringLength) {
    dbfodbc::Handle* h = AsHandle(HandleType, Handle);
    if (h == nullptr) return SQL_INVALID_HANDLE;
    std::unique_lock<std::mutex> lock;
    if (std::mutex* m = h->Lock()) lock = std::unique_lock(*m);
    Diagnostics scratch;
    auto text = [&](const std::string& v) {
        return OutputText(scratch, v, DiagInfo, BufferLength, StringLength);
    };
    auto put = [&](auto v) {
        if (DiagInfo != nullptr) std::memcpy(DiagInfo, &v, sizeof v);
        if (StringLength != nullptr) *StringLength = static_cast<SQLSMALLINT>(sizeof v);
        return SQL_SUCCESS;
    };
    const auto& records = h->diag.Records();
    switch (DiagIdentifier) {
        case SQL_DIAG_NUMBER:
            return put(static_cast<SQLINTEGER>(records.size()));
        case SQL_DIAG_RETURNCODE:
            return put(h->diag.ReturnCode());
        case SQL_DIAG_ROW_COUNT:
        case SQL_DIAG_CURSOR_ROW_COUNT:
            if (HandleType != SQL_HANDLE_STMT) return SQL_ERROR;
            return put(static_cast<SQLLEN>(static_cast<Statement*>(h)->rowCount));
        case SQL_DIAG_DYNAMIC_FUNCTION:
            if (HandleType != SQL_HANDLE_STMT) return SQL_ERROR;
            return text("");
        case SQL_DIAG_DYNAMIC_FUNCTION_CODE:
            if (HandleType != SQL_HANDLE_STMT) return SQL_ERROR;
            return put(static_cast<SQLINTEGER>(SQL_DIAG_UNKNOWN_STATEMENT));
        default:
            break;
    }
    if (RecNumber <= 0) return SQL_ERROR;
    if (static_cast<size_t>(RecNumber) > records.size()) return SQL_NO_DATA;
    const DiagRecord& r = records[static_cast<size_t>(RecNumber) - 1];
    switch (DiagIdentifier) {
        case SQL_DIAG_SQLSTATE:
            return text(r.sqlstate);
        case SQL_DIAG_MESSAGE_TEXT:
            return text(r.message);
        case SQL_DIAG_NATIVE:
            return put(SQLINTEGER{0});
        case SQL_DIAG_CLASS_ORIGIN:
            return text(Origin(r.sqlstate, false));
        case SQL_DIAG_SUBCLASS_ORIGIN:
            return text(Origin(r.sqlstate, true));
        case SQL_DIAG_CONNECTION_NAME:
            return text("");
        case SQL_DIAG_SERVER_NAME:
            return text(ServerName(HandleType, h));
        case SQL_DIAG_COLUMN_NUMBER:
            return put(static_cast<SQLINTEGER>(SQL_COLUMN_NUMBER_UNKNOWN));
        case SQL_DIAG_ROW_NUMBER:
            return put(static_cast<SQLLEN>(SQL_ROW_NUMBER_UNKNOWN));
        default:
            return SQL_ERROR;
    }
}

}  // extern "C"
