// mbrtowc/towupper/wcrtomb under a UTF-8 C locale, switched in for this thread only, so that
// the result does not depend on the process's locale.
#include <climits>
#include <clocale>
#include <cwchar>
#include <cwctype>

#include "platform/text_case.h"

namespace {

locale_t Utf8Locale() {
    static const locale_t loc = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
        if (!l) l = newlocale(LC_CTYPE_MASK, "en_US.UTF-8", locale_t{});
        return l;
    }();
    return loc;
}

class ThreadLocale {
  public:
    explicit ThreadLocale(locale_t loc) : previous_(loc ? uselocale(loc) : locale_t{}) {}
    ~ThreadLocale() {
        if (previous_) uselocale(previous_);
    }
    ThreadLocale(const ThreadLocale&) = delete;
    ThreadLocale& operator=(const ThreadLocale&) = delete;

  private:
    locale_t previous_;
};

}  // namespace

std::string UpperCase(std::string_view utf8) {
    const locale_t loc = Utf8Locale();
    if (!loc) {  // no UTF-8 locale at all: ASCII only
        std::string out(utf8);
        for (char& c : out)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return out;
    }
    ThreadLocale scope(loc);
    std::string out;
    out.reserve(utf8.size());
    std::mbstate_t in{};
    size_t i = 0;
    while (i < utf8.size()) {
        wchar_t wc = 0;
        const size_t n = std::mbrtowc(&wc, utf8.data() + i, utf8.size() - i, &in);
        if (n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2)) {
            out.push_back(utf8[i]);  // not UTF-8: kept as it is
            in = std::mbstate_t{};
            ++i;
            continue;
        }
        if (n == 0) {  // an embedded NUL
            out.push_back('\0');
            ++i;
            continue;
        }
        char buffer[MB_LEN_MAX];
        std::mbstate_t outState{};
        const size_t m = std::wcrtomb(buffer, static_cast<wchar_t>(std::towupper(wc)), &outState);
        if (m == static_cast<size_t>(-1))
            out.append(utf8.data() + i, n);
        else
            out.append(buffer, m);
        i += n;
    }
    return out;
}
