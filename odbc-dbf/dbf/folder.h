#pragma once
// The files of a folder, by their UTF-8 names. MinGW's std::filesystem cannot list a folder whose
// path is longer than MAX_PATH, so Windows lists through FindFirstFileExW (folder_win.cpp).
#include <string>
#include <vector>

namespace dbf {

struct FolderEntry {
    std::string name;  // the file's name
    bool regular = false;
};

// The path of `name` in `folder` (as given, with a separator when it has none at its end).
std::string PathIn(const std::string& folder, const std::string& name);

// The entries of `folder` but "." and ".."; false, with `error` saying why, when it cannot be read.
bool ListFolder(const std::string& folder, std::vector<FolderEntry>& entries, std::string& error);
bool IsFolder(const std::string& folder);

}  // namespace dbf
