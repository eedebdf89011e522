#pragma once
// A backup of what a purge is about to change, and its way back.
//
// MakeBackup writes DIR/<base folder name>-YYYYMMDD-HHMMSS holding a copy of every file of the
// tables named (the .DBF and its index and memo files), 1Cv7.DD and the manifest (manifest.h),
// each flushed to disk. It checks the free space first and holds each table with the driver's
// lock while copying it, so no statement changes a table under the copy.
//
// RestoreBackup checks every file of a backup against its manifest before it touches the base,
// then puts each file back through a temporary name in the base folder renamed over the old one.
//
// Failures raise BackupError with a description for the user.
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "backup/copy.h"
#include "backup/file_ops.h"
#include "backup/manifest.h"

namespace backup {

struct BackupRequest {
    std::string baseDir;              // the base's folder
    std::vector<std::string> tables;  // the tables the statements name (DH12, 1sjourn, ...)
    std::string root;                 // DIR; created when missing
    std::time_t now = 0;              // 0: the current time
};

struct BackupDone {
    std::string folder;
    Manifest manifest;
    uint64_t bytes = 0;
};

BackupDone MakeBackup(const BackupRequest& request, const CopyProgress& progress = {});

// The folder name of a backup of this base made at that local time, without a suffix.
std::string BackupFolderName(const std::string& baseDir, std::time_t when);
// The last part of the base's folder ("/data/buh/" gives "buh").
std::string BaseFolderName(const std::string& baseDir);

// dir itself when it holds a manifest; otherwise the newest finished backup of this base among
// its folders. Raises BackupError when there is none, or when dir is a backup that did not
// finish.
std::string FindBackup(const std::string& dir, const std::string& baseDir);

// The manifest of the folder, with every file checked for its size and SHA-256.
Manifest VerifyBackup(const std::string& folder, const CopyProgress& progress = {});

// The base's folder and the manifest's name the same folder.
bool SameFolder(const std::string& a, const std::string& b);

struct RestoreOutcome {
    std::vector<std::string> restored, notRestored;  // file names, in manifest order
    std::string error;                               // empty when every file came back
};

// Puts the files of a verified backup back into baseDir. Refuses before writing anything when
// the manifest names another base or a table is in use; stops at the first failure after that,
// saying which files were put back. Running it again puts every file back.
RestoreOutcome RestoreBackup(const std::string& folder, const Manifest& manifest,
                             const std::string& baseDir, const CopyProgress& progress = {});

}  // namespace backup
