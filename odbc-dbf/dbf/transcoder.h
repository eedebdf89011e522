#pragma once
// One conversion between two code pages, opened once and reused (iconv_open is costly per call).
// iconv on Linux; on Windows the system's MultiByteToWideChar and WideCharToMultiByte
// (transcoder_win.cpp). Not thread-safe: one per connection or per thread.
#ifndef _WIN32
#include <iconv.h>
#endif

#include <optional>
#include <string>
#include <string_view>

namespace dbf {

class Transcoder {
  public:
    // Raises Error("HY000") when iconv knows no such conversion.
    Transcoder(const std::string& to, const std::string& from);
    ~Transcoder();
    Transcoder(const Transcoder&) = delete;
    Transcoder& operator=(const Transcoder&) = delete;

    // Converts text. A sequence iconv rejects raises Error("22018", failure), or, with a
    // replacement, is skipped one byte at a time with the replacement written in its place.
    std::string Convert(std::string_view text, const char* failure,
                        std::string_view replacement = {});
    // The same without a replacement; nullopt where Convert would raise.
    std::optional<std::string> TryConvert(std::string_view text);

  private:
    bool Run(std::string_view text, std::string_view replacement, std::string& out);

#ifdef _WIN32
    unsigned to_ = 0, from_ = 0;  // Windows code page numbers
#else
    iconv_t cd_;
    std::string to_, from_;
#endif
};

}  // namespace dbf
