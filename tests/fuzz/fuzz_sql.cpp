// The SQL dialect's parser and planner on arbitrary text: errors are fine, crashes are not.
// Queries run against a small fixed base; DELETE statements are parsed and refused read-only,
// so the base never changes between inputs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "dbf/writer.h"
#include "engine/database.h"
#include "sql/parser.h"

namespace {

std::unique_ptr<dbf::Database> MakeBase() {
    std::string dir = "/tmp/fuzz-sql-XXXXXX";
    if (!mkdtemp(dir.data())) std::abort();
    dbf::WriteTable(dir + "/1SJOURN.DBF",
                    {{"IDDOC", 'C', 9}, {"IDDOCDEF", 'C', 4}, {"DATE", 'D', 8}},
                    {{{"     1   ", "  3S", "20040101"}},
                     {{"     2   ", "   C", "        "}},
                     {{"     3   ", "  3S", "20060101"}, true}});
    dbf::WriteTable(dir + "/DH12.DBF", {{"IDDOC", 'C', 9}, {"SP1", 'N', 6, 2}, {"F", 'L', 1}},
                    {{{"     1   ", "1.50", "T"}}, {{"     2   ", "", "?"}}});
    return std::make_unique<dbf::Database>(dir);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::unique_ptr<dbf::Database> db = MakeBase();
    const std::string_view sql(reinterpret_cast<const char*>(data), size);
    try {
        dbf::sql::Parse(sql);
    } catch (const dbf::Error&) {
        return 0;
    }
    try {
        db->Execute(sql, /*readOnly=*/true);
    } catch (const dbf::Error&) {
    }
    return 0;
}
