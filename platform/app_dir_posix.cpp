// The executable's directory from /proc/self/exe; when the program may not write there, or it
// is installed under /usr, the per-user configuration directory takes its place.
#include "platform/app_dir_posix.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/app_dir.h"
#include "platform/system_services.h"

namespace fs = std::filesystem;

namespace {

std::string ExecutableDirectory() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return exe.parent_path().string();
}

std::string UserConfigDirectory() {
    std::string base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::string(home) + "/.config";
    } else if (const passwd* user = getpwuid(getuid()); user && user->pw_dir) {
        base = std::string(user->pw_dir) + "/.config";
    } else {
        base = ".";
    }
    std::string dir = WithTrailingSeparator(base) + "Kelvarnost";
    std::error_code ec;
    fs::create_directories(dir, ec);  // a failure shows when a file is opened there
    return dir;
}

}  // namespace

char PathSeparator() {
    return '/';
}

std::string ApplicationDirectoryFor(const std::string& exeDir) {
    // Under /usr the programs belong to the package manager, even for root who may write there.
    const bool installed = exeDir.rfind("/usr/", 0) == 0;
    if (!exeDir.empty() && !installed && access(exeDir.c_str(), W_OK) == 0)
        return WithTrailingSeparator(exeDir);
    return WithTrailingSeparator(UserConfigDirectory());
}

std::string SystemApplicationDirectory() {
    return ApplicationDirectoryFor(ExecutableDirectory());
}
