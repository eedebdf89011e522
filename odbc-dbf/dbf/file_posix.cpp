#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "dbf/error.h"
#include "dbf/file.h"

namespace dbf {

File::File(const std::string& path, const std::string& displayName, Mode mode)
    : name_(displayName) {
    const int flags = (mode == Mode::Read ? O_RDONLY : O_RDWR) | O_CLOEXEC;
    fd_ = ::open(path.c_str(), flags);
    if (fd_ < 0) Fail("cannot open");
}

File::~File() {
    if (fd_ >= 0) ::close(fd_);
}

File::File(File&& other) noexcept : fd_(other.fd_), name_(std::move(other.name_)) {
    other.fd_ = -1;
}

void File::Fail(const std::string& what) const {
    throw Error("HY000", "table " + name_ + ": " + what + ": " + std::strerror(errno));
}

uint64_t File::Size() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) Fail("cannot read the file's size");
    return static_cast<uint64_t>(st.st_size);
}

FileIdentity File::Identity() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) Fail("cannot read the file's state");
    FileIdentity id;
    id.device = static_cast<uint64_t>(st.st_dev);
    id.inode = static_cast<uint64_t>(st.st_ino);
    id.size = static_cast<uint64_t>(st.st_size);
    id.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    id.changedNs = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return id;
}

size_t File::ReadAt(uint64_t offset, void* buffer, size_t size) const {
    size_t done = 0;
    auto* out = static_cast<char*>(buffer);
    while (done < size) {
        const ssize_t n = ::pread(fd_, out + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail("read error");
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

void File::WriteAt(uint64_t offset, const void* buffer, size_t size) {
    size_t done = 0;
    const auto* in = static_cast<const char*>(buffer);
    while (done < size) {
        const ssize_t n = ::pwrite(fd_, in + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail("write error");
        }
        done += static_cast<size_t>(n);
    }
}

void File::Sync() {
    // The data and the size; the file's times need not survive a crash for the marks to.
    if (::fdatasync(fd_) != 0) Fail("cannot flush the file to disk");
}

bool File::TryLockExclusive() {
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK) return false;
        Fail("cannot lock");
    }
    return true;
}

}  // namespace dbf
