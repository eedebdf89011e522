#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/new_file.h"
#include "platform/textfile.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& path, int error) {
    throw TextFileError(std::string(what) + " " + path + ": " + std::strerror(error));
}

}  // namespace

bool WriteNewFile(const std::string& path, const std::string& bytes) {
    // O_EXCL fails on any name that exists, a dangling link included; the mode is what the
    // user's umask lets through, as for any file the program creates.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == EEXIST) return false;
        Fail("Не удалось открыть файл", path, errno);
    }
    size_t done = 0;
    int error = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) {
        ::unlink(path.c_str());
        Fail("Не удалось записать файл", path, error);
    }
    return true;
}
