#pragma once
// An open file descriptor that closes itself, with the positioned I/O the tables need. Every
// failure raises dbf::Error naming the file.
#include <cstddef>
#include <cstdint>
#include <string>

namespace dbf {

// What tells one state of a file from another: a write by anyone changes the size or the
// modification time.
struct FileIdentity {
    uint64_t device = 0, inode = 0, size = 0;
    int64_t modifiedNs = 0, changedNs = 0;
    bool operator==(const FileIdentity&) const = default;
};

class File {
  public:
    enum class Mode { Read, ReadWrite };

    File(const std::string& path, const std::string& displayName, Mode mode);
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&&) = delete;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    uint64_t Size() const;
    FileIdentity Identity() const;
    // Reads up to `size` bytes at `offset`; returns how many were read (fewer only at the end).
    size_t ReadAt(uint64_t offset, void* buffer, size_t size) const;
    void WriteAt(uint64_t offset, const void* buffer, size_t size);
    void Sync();
    // A non-blocking exclusive advisory lock; false when another open file holds one.
    bool TryLockExclusive();

    const std::string& DisplayName() const { return name_; }

  private:
    [[noreturn]] void Fail(const std::string& what) const;
    int fd_ = -1;
    std::string name_;
};

}  // namespace dbf
