#pragma once
// One pass over a file: read, hash, and (when given a target) write, so each byte is read once.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "backup/error.h"

namespace backup {

// Bytes done so far of the whole job, and the file at hand.
using CopyProgress = std::function<void(const std::string& file, uint64_t done, uint64_t total)>;

struct CopyJob {
    uint64_t done = 0, total = 0;
    CopyProgress progress;
    // Off: each target is closed without waiting for the disk, and the caller flushes them all
    // at the end, so the disk writes one file while the next is copied.
    bool flushEach = true;
};

// Copies source to target (flushed to disk when it returns, unless the job says otherwise) or,
// without a target, only reads it; returns the SHA-256 of the bytes read, which are the bytes
// written. Given chunkHashes, a copy also keeps there the SHA-256 of each chunk it wrote, for a
// check of the copy by chunks. A source that grows or shrinks while it is read raises
// BackupError.
std::string CopyHashed(SourceFile& source, TargetFile* target, const std::string& name,
                       CopyJob& job, std::vector<std::string>* chunkHashes = nullptr);

// A copy of size bytes among copies of total bytes is better checked by chunks: read back whole,
// it would keep one thread busy while the others have nothing left to check.
bool ChecksByChunks(uint64_t size, uint64_t total);

// Runs work(i, own) for every i below count, a few at a time on threads of their own, handing
// out the indices in order; own is a job of the thread's that the work copies with. The bytes
// done add up in job, and its progress is called on the calling thread only. After a failure no
// further index is handed out; once every thread has stopped, the failure of the lowest index
// is raised again, the one a copy of one file after another would have met first.
void CopyEach(size_t count, CopyJob& job, const std::function<void(size_t i, CopyJob& own)>& work);

struct WrittenCopy {
    std::string path;
    std::string sha256;  // of the whole copy
    uint64_t size = 0;
    std::vector<std::string> chunks;  // of each chunk, when the copy kept them; or none
};

// Flushes copies written before to disk, reads each back and raises BackupError unless each
// holds what it was written with: its whole SHA-256, or that of each chunk where it has those,
// the chunks of one copy read back on several threads. The failure of the first copy in their
// order is raised.
void CheckCopies(FileOps& ops, const std::vector<WrittenCopy>& copies);

}  // namespace backup
