#pragma once
// The file operations of a backup and a restore that differ between systems: a source held so
// that nothing writes to it while it is read, a target written and flushed to disk, a folder
// flushed after its entries changed, the free space, and a rename over an existing file.
// POSIX in file_ops_posix.cpp, Windows in file_ops_win.cpp. Paths are UTF-8. Every failure
// raises BackupError with a description for the user.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>

namespace backup {

class BackupError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A file open for reading. With hold, no one may write it while the object lives: the exclusive
// flock that the DBF driver takes before it writes a table (POSIX), or a deny-write open
// (Windows); a file someone already holds raises BackupError saying the table is in use.
class SourceFile {
  public:
    SourceFile(const std::string& path, bool hold);
    ~SourceFile();
    SourceFile(const SourceFile&) = delete;
    SourceFile& operator=(const SourceFile&) = delete;

    uint64_t Size() const;
    // Up to size bytes from offset; fewer only at the end. Safe beside a CopyFrom of the same
    // file on another thread.
    size_t ReadAt(uint64_t offset, void* buffer, size_t size) const;
    const std::string& Path() const { return path_; }

    struct Handle;
    const Handle& Native() const { return *h_; }

  private:
    std::string path_;
    std::unique_ptr<Handle> h_;
};

// A new file written from the start; an old file of that name is replaced.
class TargetFile {
  public:
    explicit TargetFile(const std::string& path);
    ~TargetFile();  // closes without flushing; a finished file calls Finish
    TargetFile(const TargetFile&) = delete;
    TargetFile& operator=(const TargetFile&) = delete;

    void Write(const void* buffer, size_t size);
    // Appends size bytes of source from offset; inside the kernel where the system can.
    void CopyFrom(const SourceFile& source, uint64_t offset, uint64_t size);
    // Flushes the data to disk and closes the file.
    void Finish();
    // Closes the file; its data reach the disk later, or at a FlushFile.
    void Close();

    struct Handle;

  private:
    std::string path_;
    std::unique_ptr<Handle> h_;
    uint64_t written_ = 0;
};

// Flushes to disk the data of a file written and closed before.
void FlushFile(const std::string& path);

// The words for a failure of std::filesystem, as the calls here word theirs.
std::string Reason(const std::error_code& ec);

// Flushes a folder's entries (new names, renames) to disk; nothing to do on Windows, where the
// rename itself is written through.
void SyncDirectory(const std::string& dir);
// Bytes that an unprivileged writer may still use on the filesystem of dir.
uint64_t FreeSpace(const std::string& dir);
// Renames from over to, replacing it: atomic on one filesystem.
void RenameOver(const std::string& from, const std::string& to);

}  // namespace backup
