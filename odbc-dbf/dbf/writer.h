#pragma once
// Writes a dBASE III table (version 0x03, language driver 0xC9) from plain values: used by the
// demo base generator and by the tests to build bases shaped like a real one.
#include <cstdint>
#include <string>
#include <vector>

namespace dbf {

struct FieldSpec {
    std::string name;  // up to 10 characters
    char type;         // 'C', 'N', 'F', 'D', 'L'
    int width;
    int decimals = 0;
};

struct RecordSpec {
    std::vector<std::string> values;  // C: bytes, padded; N: number text; D: YYYYMMDD or blank
    bool deleted = false;
};

// Raises std::runtime_error naming the file when it cannot be written.
void WriteTable(const std::string& path, const std::vector<FieldSpec>& fields,
                const std::vector<RecordSpec>& records);

}  // namespace dbf
