// The override of the application directory and the separator; the computed directory comes
// from the platform's file (app_dir_posix.cpp, app_dir_win.cpp).
#include "platform/app_dir.h"

#include "platform/system_services.h"

namespace {

std::string& Override() {
    static std::string dir;
    return dir;
}

}  // namespace

std::string WithTrailingSeparator(std::string dir) {
    if (dir.empty() || dir.back() != PathSeparator()) dir += PathSeparator();
    return dir;
}

std::string ApplicationDirectory() {
    if (!Override().empty()) return Override();
    return SystemApplicationDirectory();
}

void SetApplicationDirectory(const std::string& dir) {
    Override() = dir.empty() ? std::string() : WithTrailingSeparator(dir);
}
