#pragma once
// kelvarnost-cli on a generated base through unixODBC and the project's driver: the base, its
// DSN, a settings file, and every file of the base with its time stamp for before-and-after.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/cli/subprocess.h"
#include "tests/support/odbc_registration.h"
#include "tests/support/scratch_dir.h"

namespace backuptest {

struct FileState {
    std::string bytes;
    int64_t modifiedNs = 0;
    bool operator==(const FileState&) const = default;
};
// Every file of a folder: name -> bytes and modification time.
std::map<std::string, FileState> Snapshot(const std::string& dir);
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
std::vector<std::string> Lines(const std::string& text);
bool HasLine(const std::vector<std::string>& lines, const std::string& prefix);

class CliBase : public ::testing::Test {
  protected:
    CliBase();
    // kelvarnost-cli --settings <the settings> args...
    CliResult Cli(std::vector<std::string> args);
    std::string Settings() const { return app.File("Kelvarnost.ini"); }

    TempDir app{"kelvarnost-app"};
    TempDir base{"kelvarnost-base"};
    TempDir copies{"kelvarnost-copies"};
    TempOdbc odbc;
};

}  // namespace backuptest
