#pragma once
// Linux only: the application directory for a given executable directory, the per-user
// configuration directory ($XDG_CONFIG_HOME/Kelvarnost/, default ~/.config/Kelvarnost/, created)
// when the program may not write to exeDir.
#include <string>

std::string ApplicationDirectoryFor(const std::string& exeDir);
