#include "backup/copy.h"

#include <future>
#include <memory>

#include "backup/sha256.h"

namespace backup {

namespace {

// Large enough that the calls cost nothing beside the disk; small enough for a steady bar.
constexpr uint64_t kChunk = 1 << 20;

std::string HashOf(const SourceFile& source, uint64_t size) {
    auto buffer = std::make_unique<unsigned char[]>(kChunk);
    Sha256 hash;
    for (uint64_t at = 0; at < size;) {
        const size_t n = source.ReadAt(at, buffer.get(), size - at < kChunk ? size - at : kChunk);
        if (n == 0) break;
        hash.Update(buffer.get(), n);
        at += n;
    }
    return hash.HexDigest();
}

}  // namespace

std::string CopyHashed(SourceFile& source, TargetFile* target, const std::string& name,
                       CopyJob& job) {
    const uint64_t size = source.Size();
    if (job.progress) job.progress(name, job.done, job.total);
    // The hash is read on a thread of its own while the copy goes on inside the kernel: the
    // file is held, so both see the same bytes, and the hash costs no time beside the copy.
    auto hashing = std::async(std::launch::async, [&source, size] { return HashOf(source, size); });
    if (target) {
        for (uint64_t at = 0; at < size;) {
            const uint64_t n = size - at < kChunk ? size - at : kChunk;
            target->CopyFrom(source, at, n);
            at += n;
            job.done += n;
            if (job.progress) job.progress(name, job.done, job.total);
        }
    }
    std::string digest = hashing.get();
    if (source.Size() != size)
        throw BackupError("файл " + source.Path() + " изменился во время чтения");
    if (target && job.flushEach) {
        target->Finish();
    } else if (target) {
        target->Close();
    } else {
        job.done += size;
        if (job.progress) job.progress(name, job.done, job.total);
    }
    return digest;
}

}  // namespace backup
