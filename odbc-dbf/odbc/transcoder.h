#pragma once
// One iconv conversion, opened once per thread and reused (iconv_open is costly per call).
#include <iconv.h>

#include <string>
#include <string_view>

namespace dbfodbc {

class Transcoder {
  public:
    // Raises dbf::Error("HY000") when iconv knows no such conversion.
    Transcoder(const char* to, const char* from);
    ~Transcoder();
    Transcoder(const Transcoder&) = delete;
    Transcoder& operator=(const Transcoder&) = delete;

    // Converts text. A sequence iconv rejects raises dbf::Error("22018", failure), or, with a
    // replacement, is skipped one byte at a time with the replacement written in its place.
    std::string Convert(std::string_view text, const char* failure,
                        std::string_view replacement = {});

  private:
    iconv_t cd_;
    std::string to_, from_;
};

}  // namespace dbfodbc
