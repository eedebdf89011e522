#pragma once
// One field of a table as its descriptor declares it, and what its stored bytes mean.
#include <cstdint>
#include <string>

namespace dbf {

// How a field's bytes read, whatever letter the file's format uses for it.
enum class FieldKind : uint8_t {
    Text,        // C: characters in the table's code page, padded with spaces
    Number,      // N, F: a decimal number as text
    Date,        // D: YYYYMMDD
    Logical,     // L: T/Y or F/N, '?' or blank unknown
    Memo,        // M: text in the memo file
    BinaryMemo,  // G, P, W, dBASE's B: bytes in the memo file
    Integer,     // I (and dBASE 7's +): a 32-bit binary integer
    Double,      // Visual FoxPro's B, dBASE 7's O: a binary double
    Currency,    // Y: a 64-bit integer of ten-thousandths
    Timestamp,   // T: Julian day and milliseconds; dBASE 7's @ the same, big-endian
    VarText,     // Visual FoxPro's V: characters, as long as the flags say
    VarBinary,   // Visual FoxPro's Q: bytes, as long as the flags say
    Hidden,      // Visual FoxPro's system fields (_NullFlags): not shown
    Other,       // any other letter: shown as text, as stored
};

struct Field {
    std::string name;  // upper case, as in the descriptor
    char type = 'C';   // the descriptor's letter, upper case
    FieldKind kind = FieldKind::Text;
    bool bigEndian = false;  // dBASE 7's binary numbers: big-endian, sign bit flipped
    bool nullable = false;   // Visual FoxPro: has a bit in _NullFlags
    // V and Q: the bit of _NullFlags that says the value's length is in the field's last byte.
    int varLengthBit = -1;
    int width = 0;
    int decimals = 0;
    uint32_t offset = 0;  // within the record; byte 0 is the deletion flag
};

}  // namespace dbf
