/*
 * Decides from the text of a journal line alone whether it reports a failure. The line is cut at
 * its first three TABs, and the third field must look like a count before the fourth is taken as
 * an error text.
 */
#include "cli/journal_line.h"

#include <vector>

namespace {

std::vector<std::string_view> SplitTabs(std::string_view line, size_t maxFields) {
    std::vector<std::string_view> fields;
    while (fields.size() + 1 < maxFields) {
        const size_t tab = line.find('\t');
        if (tab == std::string_view::npos) break;
        fields.push_back(line.substr(0, tab));
        line.remove_prefix(tab + 1);
    }
    // The rest goes in whole, with any further TABs, so the result has at least one field even for
    // an empty line.
    fields.push_back(line);
    return fields;
}

bool IsCount(std::string_view f) {
    if (f.size() < 4 || f.substr(0, 2) != " (" || f.back() != ')') return false;
    // Drops the two leading characters and the closing bracket: " (12)" has 5 characters, and the
    // 2 from position 2 are "12".
    f = f.substr(2, f.size() - 3);
    if (!f.empty() && f.front() == '-') f.remove_prefix(1);
    if (f.empty()) return false;
    for (char c : f)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

bool JournalLineFailed(std::string_view line) {
    // mark, name, count, error (the error may itself hold a TAB)
    const auto fields = SplitTabs(line, 4);
    // For a statement line the error text alone decides; the mark counts only for other lines.
    if (fields.size() == 4 && IsCount(fields[2])) return !fields[3].empty();
    return !fields[0].empty();
}
