#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/fd_write_posix.h"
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
    const int error = WriteAndClose(fd, bytes);
    if (error != 0) {
        ::unlink(path.c_str());
        Fail("Не удалось записать файл", path, error);
    }
    return true;
}
