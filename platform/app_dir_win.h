#pragma once
// Windows only: the application directory for a given executable directory. Under Program Files
// (an installed program) or where the program may not write, it is the Kelvarnost folder in
// %APPDATA% (created); otherwise exeDir itself, as for a copy unpacked from the zip.
#include <string>

std::string ApplicationDirectoryFor(const std::string& exeDir);
