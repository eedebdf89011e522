// The data dictionary reader on any bytes: it must not crash and always leaves at least one
// table record, each table with at least one field record.
#include <cstdint>
#include <cstdlib>

#include "dictionary/parse_1cv7dd.h"
#include "tests/fuzz/fuzz_scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const FuzzScratch scratch;
    const std::vector<DDTable> tables = Parse_1Cv7DD(scratch.Write("1Cv7.DD", data, size));
    if (tables.empty()) std::abort();
    for (const DDTable& table : tables)
        if (table.Fields.empty() && !(tables.size() == 1 && table.Name.empty())) std::abort();
    return 0;
}
