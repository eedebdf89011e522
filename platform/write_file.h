#pragma once
// Writing a whole text file's bytes in one call (write_file_posix.cpp, write_file_win.cpp): the
// work report appends a line per call, so the file is opened and closed every time.
#include <string>

// Appends the bytes to the file, or replaces its contents when `append` is false; the file is
// made when missing. A failure raises TextFileError naming the file.
void WriteFileBytes(const std::string& path, const std::string& bytes, bool append);
