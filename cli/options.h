#pragma once
// The command line of kelvarnost-cli, parsed; a malformed one raises UsageError.
#include <stdexcept>
#include <string>
#include <vector>

class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct CliOptions {
    enum class Command { None, Help, Analyze, Clean, Restore };
    Command command = Command::None;
    std::string settingsFile;  // empty: the application directory's settings file
    bool showAll = false;
    std::vector<std::string> keep;        // document tables, clean only
    std::vector<std::string> keepSystem;  // system tables, clean only
    bool registers = false;               // clean only
    std::string backupRoot;               // clean only: --backup DIR
    bool dryRun = false;                  // clean only: --dry-run
    std::string restoreFrom;              // restore: a backup folder or a folder of backups
};

CliOptions ParseOptions(const std::vector<std::string>& args);

// The four system tables that --keep-system accepts.
bool IsSystemTableName(const std::string& name);
