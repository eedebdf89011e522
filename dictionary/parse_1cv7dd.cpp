#include "dictionary/parse_1cv7dd.h"

#include <cstring>
#include <string_view>

#include "platform/codepage.h"
#include "platform/textfile.h"

namespace {

// The first two '|'-separated fields of a line's rest, without the spaces around them; the
// second is empty when there is no '|'.
struct NameAndTitle {
    std::string_view name, title;
};

std::string_view Trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

NameAndTitle Fields(std::string_view rest) {
    const size_t bar = rest.find('|');
    if (bar == std::string_view::npos) return {Trimmed(rest), {}};
    const std::string_view after = rest.substr(bar + 1);
    return {Trimmed(rest.substr(0, bar)), Trimmed(after.substr(0, after.find('|')))};
}

// CR LF, a lone CR or a lone LF ends a line.
class Lines {
  public:
    explicit Lines(std::string_view text) : text_(text) {}
    bool Next(std::string_view& line) {
        if (at_ >= text_.size()) return false;
        // memchr for each end, not a loop over every byte of a file of megabytes.
        const char* begin = text_.data() + at_;
        const size_t left = text_.size() - at_;
        const void* lf = std::memchr(begin, '\n', left);
        const size_t toLf = lf ? static_cast<size_t>(static_cast<const char*>(lf) - begin) : left;
        const void* cr = std::memchr(begin, '\r', toLf);
        const size_t end =
            at_ + (cr ? static_cast<size_t>(static_cast<const char*>(cr) - begin) : toLf);
        line = text_.substr(at_, end - at_);
        at_ = end + 1;
        if (end < text_.size() && text_[end] == '\r' && at_ < text_.size() && text_[at_] == '\n')
            ++at_;
        return true;
    }

  private:
    std::string_view text_;
    size_t at_ = 0;
};

}  // namespace

std::vector<DDTable> Parse_1Cv7DD(const std::string& DDFileName) {
    std::vector<DDTable> Tables(1);
    if (!FileExists(DDFileName)) return Tables;

    // Read in the code page and only the names and titles kept converted: the code page's
    // ASCII is UTF-8's, and most of a working base's dictionary is reference tables, skipped.
    const std::string bytes = ReadTextBytes(DDFileName);
    bool skip = false;
    size_t tableCount = 0;
    size_t fieldCount = 0;
    Lines lines(bytes);
    for (std::string_view line; lines.Next(line);) {
        if (line.starts_with("T=1S") || line.starts_with("T=SC")) {
            skip = true;
        } else if (line.starts_with("T=")) {
            skip = false;
            const NameAndTitle f = Fields(line.substr(2));
            if (++tableCount > Tables.size()) Tables.emplace_back();
            DDTable& table = Tables[tableCount - 1];
            table.Name = AnsiToUtf8(f.name);
            table.Title = AnsiToUtf8(f.title);
            table.Fields.assign(1, DDField{});
            fieldCount = 0;
        } else if (line.starts_with("F=") && !skip && tableCount != 0) {
            const NameAndTitle f = Fields(line.substr(2));
            DDTable& table = Tables[tableCount - 1];
            if (++fieldCount > table.Fields.size()) table.Fields.emplace_back();
            DDField& field = table.Fields[fieldCount - 1];
            field.Name = AnsiToUtf8(f.name);
            field.Title = AnsiToUtf8(f.title);
        }
    }
    return Tables;
}
