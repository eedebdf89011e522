#include "odbc/strings.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "dbf/error.h"

namespace dbfodbc {

namespace {

class Converter {
  public:
    Converter() : cd_(iconv_open("UTF-16LE", "WINDOWS-1251")) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw dbf::Error("HY000", std::string("iconv cannot convert WINDOWS-1251 to "
                                                  "UTF-16LE: ") +
                                          std::strerror(errno));
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    std::string Convert(std::string_view text) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        std::string out(text.size() * 2 + 4, '\0');
        char* in = const_cast<char*>(text.data());
        size_t inLeft = text.size();
        char* dst = out.data();
        size_t outLeft = out.size();
        while (inLeft > 0) {
            if (iconv(cd_, &in, &inLeft, &dst, &outLeft) == static_cast<size_t>(-1)) {
                if (errno == E2BIG) {
                    const size_t used = static_cast<size_t>(dst - out.data());
                    out.resize(out.size() * 2);
                    dst = out.data() + used;
                    outLeft = out.size() - used;
                    continue;
                }
                throw dbf::Error("22018",
                                 "a character value cannot be converted from "
                                 "Windows-1251 to UTF-16");
            }
        }
        out.resize(static_cast<size_t>(dst - out.data()));
        return out;
    }

  private:
    iconv_t cd_;
};

}  // namespace

std::string InputText(const SQLCHAR* text, SQLLEN length) {
    if (text == nullptr) return {};
    const char* p = reinterpret_cast<const char*>(text);
    if (length == SQL_NTS) return std::string(p);
    if (length < 0) return {};
    return std::string(p, static_cast<size_t>(length));
}

std::string Cp1251ToUtf16le(std::string_view text) {
    thread_local Converter converter;
    return converter.Convert(text);
}

}  // namespace dbfodbc
