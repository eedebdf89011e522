#include "backup/copy.h"

#include <memory>

#include "backup/sha256.h"

namespace backup {

namespace {

// Large enough that the calls cost nothing beside the disk; small enough for a steady bar.
constexpr size_t kChunk = 1 << 20;

}  // namespace

std::string CopyHashed(SourceFile& source, TargetFile* target, const std::string& name,
                       CopyJob& job) {
    const uint64_t expected = source.Size();
    auto buffer = std::make_unique<unsigned char[]>(kChunk);
    Sha256 hash;
    uint64_t read = 0;
    if (job.progress) job.progress(name, job.done, job.total);
    for (;;) {
        const size_t n = source.Read(buffer.get(), kChunk);
        if (n == 0) break;
        hash.Update(buffer.get(), n);
        if (target) target->Write(buffer.get(), n);
        read += n;
        job.done += n;
        if (job.progress) job.progress(name, job.done, job.total);
    }
    if (read != expected) throw BackupError("файл " + source.Path() + " изменился во время чтения");
    if (target) target->Finish();
    return hash.HexDigest();
}

}  // namespace backup
