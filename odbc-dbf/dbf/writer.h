#pragma once
// Writes a dBASE III table (version 0x03, language driver 0xC9) from plain values: used by the
// demo base generator and by the tests to build bases shaped like a real one.
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace dbf {

struct FieldDef {
    std::string name;  // up to 10 characters
    char type;         // 'C', 'N', 'F', 'D', 'L'
    int width;
    int decimals = 0;
};

struct RecordDef {
    std::vector<std::string> values;  // C: bytes, padded; N: number text; D: YYYYMMDD or blank
    bool deleted = false;
};

struct TableDate {
    int year = 1900;
    int month = 1;
    int day = 1;
};

// Raises std::runtime_error naming the file when it cannot be written.
void WriteTable(const std::string& path, const std::vector<FieldDef>& fields,
                const std::vector<RecordDef>& records);
// The same with a given last-update date in the header (the one above stamps today), so that
// generated files are the same bytes on every run.
void WriteTable(const std::string& path, const std::vector<FieldDef>& fields,
                const std::vector<RecordDef>& records, const TableDate& lastUpdate);

// Streams records to a new table file, for tables too large to hold as RecordDefs; Finish()
// writes the record count and the end mark. Same errors as WriteTable.
class TableWriter {
  public:
    TableWriter(std::string path, std::vector<FieldDef> fields, const TableDate& lastUpdate);
    void Add(const std::vector<std::string_view>& values, bool deleted = false);
    void Finish();

  private:
    std::string path_;
    std::vector<FieldDef> fields_;
    std::ofstream out_;
    std::string record_;
    uint32_t count_ = 0;
};

}  // namespace dbf
