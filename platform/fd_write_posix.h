#pragma once
// Writing bytes to an open descriptor and closing it, for the files the program writes whole.
#include <unistd.h>

#include <cerrno>
#include <string>

// Writes all the bytes, then closes the descriptor; 0, or the errno of the first failure.
inline int WriteAndClose(int fd, const std::string& bytes) {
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
    return error;
}
