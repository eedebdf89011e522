#pragma once
// Writing a file that must not exist yet (new_file_posix.cpp, new_file_win.cpp): created
// exclusively, never through a link that stands at its name.
#include <string>

// Creates the file and writes the bytes. False, writing nothing, when anything (a file, a link)
// already has that name; any other failure raises TextFileError and leaves no file behind.
bool WriteNewFile(const std::string& path, const std::string& bytes);
