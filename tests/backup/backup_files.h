#pragma once
// A small base of plain files for the backup's own tests, on every system: two tables, an index
// of one of them, the dictionary, and a folder for the backups.
#include <map>
#include <string>

#include "backup/backup.h"
#include "tests/support/scratch_dir.h"

namespace backuptest {

std::string Read(const std::string& path);
void Write(const std::string& path, const std::string& bytes);
// Every file of a folder: name -> bytes.
std::map<std::string, std::string> Files(const std::string& dir);

struct SmallBase {
    SmallBase();
    backup::BackupRequest Request() const;
    // Each file of the manifest overwritten, as a purge would leave it.
    void Purge(const backup::Manifest& m) const;

    TempDir base{"kelvarnost-base"};
    TempDir root{"kelvarnost-backups"};
    std::string copies = root.File("copies");
};

}  // namespace backuptest
