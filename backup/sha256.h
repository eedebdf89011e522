#pragma once
// SHA-256 from a system library: nettle (sha256_posix.cpp), or BCrypt on Windows
// (sha256_win.cpp), so the static executable brings no library of its own.
#include <cstddef>
#include <memory>
#include <string>

namespace backup {

class Sha256 {
  public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void Update(const void* data, size_t size);
    // The digest as 64 lower-case hex digits; the object is finished after it.
    std::string HexDigest();

    struct State;

  private:
    std::unique_ptr<State> s_;
};

std::string ToHex(const unsigned char* bytes, size_t size);

}  // namespace backup
