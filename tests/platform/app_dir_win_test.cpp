// The application directory: the executable's folder, with a backslash, unless the program is
// installed (under Program Files) or may not write there; then %APPDATA%\Kelvarnost\.
#include <windows.h>
// windows.h first: the other Windows headers build on it.
#include <gtest/gtest.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <filesystem>

#include "platform/app_dir.h"
#include "platform/app_dir_win.h"
#include "platform/textfile.h"
#include "platform/wide_win.h"
#include "tests/support/scratch_dir.h"

namespace {

std::string KnownFolder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    std::string result;
    if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path))) result = WideToUtf8(path);
    CoTaskMemFree(path);
    return result;
}

std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

}  // namespace

TEST(WindowsAppDir, IsTheFolderOfTheExecutable) {
    SetApplicationDirectory("");
    const std::string dir = ApplicationDirectory();
    ASSERT_GE(dir.size(), 3u);
    EXPECT_EQ(dir.back(), '\\');
    EXPECT_NE(dir[dir.size() - 2], '\\');
    EXPECT_TRUE(FileExists(dir + "platform-win-tests.exe")) << dir;
}

TEST(WindowsAppDir, AnInstalledOrReadOnlyProgramKeepsItsFilesInTheUsersAppData) {
    const std::string programFiles = KnownFolder(FOLDERID_ProgramFiles);
    const std::string appData = KnownFolder(FOLDERID_RoamingAppData) + "\\Kelvarnost\\";
    ASSERT_FALSE(programFiles.empty());
    TempDir unpacked;
    // A name that only starts like Program Files is an ordinary, writable folder.
    const std::string lookalike = programFiles + " Kelvarnost test";
    std::filesystem::create_directories(std::filesystem::path(Utf8ToWide(lookalike)));

    const struct {
        std::string exeDir, expected;
    } cases[] = {
        {unpacked.Path(), unpacked.Path() + "\\"},
        {unpacked.Path() + "\\", unpacked.Path() + "\\"},
        {lookalike, lookalike + "\\"},
        {programFiles, appData},
        {programFiles + "\\Kelvarnost", appData},
        {Upper(programFiles) + "\\KELVARNOST", appData},
        {KnownFolder(FOLDERID_ProgramFilesX86) + "\\Kelvarnost", appData},
        {unpacked.Path() + "\\missing", appData},  // nothing can be written there
    };
    // The 64-bit folder, also for a 32-bit program.
    wchar_t native[MAX_PATH] = {};
    if (GetEnvironmentVariableW(L"ProgramW6432", native, MAX_PATH) > 0) {
        EXPECT_EQ(ApplicationDirectoryFor(WideToUtf8(native) + "\\Kelvarnost"), appData);
    }
    for (const auto& c : cases)
        EXPECT_EQ(ApplicationDirectoryFor(c.exeDir), c.expected) << c.exeDir;
    EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(Utf8ToWide(appData))));
    // The probe of a writable folder leaves nothing behind.
    EXPECT_TRUE(std::filesystem::is_empty(std::filesystem::path(Utf8ToWide(unpacked.Path()))));
    std::filesystem::remove(std::filesystem::path(Utf8ToWide(lookalike)));
}
