// Upper case through LCMapStringEx with the invariant locale, so that the result does not depend
// on the user's regional settings. Runs of valid UTF-8 are mapped; other bytes are copied.
#include <windows.h>

#include <string>

#include "platform/text_case.h"
#include "platform/wide_win.h"

namespace {

// Length of the valid UTF-8 sequence at the start of text, 0 when it starts none.
size_t ValidSequence(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    const size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (n == 0 || n > text.size()) return 0;
    if (n == 1) return 1;
    // The system decides what is valid (overlong forms, surrogates, the range above U+10FFFF).
    return ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(n),
                                 nullptr, 0) > 0
               ? n
               : 0;
}

std::string MapRun(std::string_view run) {
    if (run.empty()) return {};
    const std::wstring wide = Utf8ToWide(run);
    const int size = static_cast<int>(wide.size());
    const int n = ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.data(), size,
                                  nullptr, 0, nullptr, nullptr, 0);
    if (n <= 0) return std::string(run);
    std::wstring upper(static_cast<size_t>(n), L'\0');
    ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.data(), size, upper.data(), n,
                    nullptr, nullptr, 0);
    return WideToUtf8(upper);
}

}  // namespace

std::string UpperCase(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    size_t runStart = 0;
    size_t i = 0;
    while (i < utf8.size()) {
        const size_t n = ValidSequence(utf8.substr(i));
        if (n > 0) {
            i += n;
            continue;
        }
        out += MapRun(utf8.substr(runStart, i - runStart));
        out.push_back(utf8[i]);
        runStart = ++i;
    }
    out += MapRun(utf8.substr(runStart));
    return out;
}
