// The data dictionary reader on any bytes: it must not crash and always leaves at least one
// table record, each table with at least one field record.
#include <cstdint>
#include <cstdlib>

#include "session/plain_controls.h"
#include "session/session.h"
#include "tests/fuzz/fuzz_scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const FuzzScratch scratch;
    static PlainControls ui;
    static Session session(ui);
    session.Parse_1Cv7DD(scratch.Write("1Cv7.DD", data, size));
    if (session.Tables.empty()) std::abort();
    for (const DDTable& table : session.Tables)
        if (table.Fields.empty() && !(session.Tables.size() == 1 && table.Name.empty()))
            std::abort();
    return 0;
}
