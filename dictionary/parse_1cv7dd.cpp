#include "dictionary/parse_1cv7dd.h"

#include <string_view>

#include "platform/textfile.h"
#include "util/servise.h"

namespace {

bool StartsWith(const std::string& line, std::string_view prefix) {
    return line.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

std::vector<DDTable> Parse_1Cv7DD(const std::string& DDFileName) {
    std::vector<DDTable> Tables(1);
    if (!FileExists(DDFileName)) return Tables;

    bool skip = false;
    size_t tableCount = 0;
    size_t fieldCount = 0;
    for (const std::string& line : ReadTextLines(DDFileName)) {
        if (StartsWith(line, "T=1S") || StartsWith(line, "T=SC")) {
            skip = true;
        } else if (StartsWith(line, "T=")) {
            skip = false;
            const std::string rest = line.substr(2);
            if (++tableCount > Tables.size()) Tables.emplace_back();
            DDTable& table = Tables[tableCount - 1];
            table.Name = GetField(rest, 1, "|", false);
            table.Title = GetField(rest, 2, "|", false);
            table.Fields.assign(1, DDField{});
            fieldCount = 0;
        } else if (StartsWith(line, "F=") && !skip && tableCount != 0) {
            const std::string rest = line.substr(2);
            DDTable& table = Tables[tableCount - 1];
            if (++fieldCount > table.Fields.size()) table.Fields.emplace_back();
            DDField& field = table.Fields[fieldCount - 1];
            field.Name = GetField(rest, 1, "|", false);
            field.Title = GetField(rest, 2, "|", false);
        }
    }
    return Tables;
}
