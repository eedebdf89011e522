#include "backup/copy.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "backup/sha256.h"

namespace backup {

namespace {

// Large enough that the calls cost nothing beside the disk; small enough for a steady bar.
constexpr uint64_t kChunk = 1 << 20;

size_t ChunkAt(uint64_t at, uint64_t size) {
    return static_cast<size_t>(size - at < kChunk ? size - at : kChunk);
}

// The hash, not the disk, is what takes the time: a few files at once.
size_t Threads() {
    return std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
}

std::string Sha256Of(const unsigned char* bytes, size_t n) {
    Sha256 hash;
    hash.Update(bytes, n);
    return hash.HexDigest();
}

// Whatever the size of the file, it was read as it is now; then the copy goes to the disk.
std::string Finish(SourceFile& source, uint64_t size, TargetFile* target, const CopyJob& job,
                   Sha256& hash) {
    if (source.Size() != size)
        throw BackupError("файл " + source.Path() + " изменился во время чтения");
    if (target && job.flushEach) {
        target->Finish();
    } else if (target) {
        target->Close();
    }
    return hash.HexDigest();
}

void Advance(CopyJob& job, const std::string& name, size_t n) {
    job.done += n;
    if (job.progress) job.progress(name, job.done, job.total);
}

}  // namespace

bool ChecksByChunks(uint64_t size, uint64_t total) {
    const size_t threads = Threads();
    return threads > 1 && size > kChunk && size > total / threads;
}

std::string CopyHashed(SourceFile& source, TargetFile* target, const std::string& name,
                       CopyJob& job, std::vector<std::string>* chunkHashes) {
    const uint64_t size = source.Size();
    if (job.progress) job.progress(name, job.done, job.total);
    Sha256 hash;
    if (size <= kChunk) {
        // One chunk: threads of its own would cost more than they save, and a base holds
        // hundreds of such files.
        const auto chunk =
            std::make_unique_for_overwrite<unsigned char[]>(std::max<size_t>(size, 1));
        const size_t n = size > 0 ? source.ReadAt(0, chunk.get(), static_cast<size_t>(size)) : 0;
        if (n != size) throw BackupError("файл " + source.Path() + " изменился во время чтения");
        hash.Update(chunk.get(), n);
        if (target) target->Write(chunk.get(), n);
        Advance(job, name, n);
        return Finish(source, size, target, job, hash);
    }
    // Each chunk is read once, and those same bytes are hashed and written: a writer that
    // ignores the locks can make the copy old, never different from its hash. The next chunk is
    // read while this one is hashed and written.
    std::unique_ptr<unsigned char[]> buffers[2] = {std::make_unique<unsigned char[]>(kChunk),
                                                   std::make_unique<unsigned char[]>(kChunk)};
    auto read = [&source](uint64_t at, size_t n, unsigned char* into) {
        return std::async(std::launch::async,
                          [&source, at, n, into] { return source.ReadAt(at, into, n); });
    };
    if (target && chunkHashes) chunkHashes->assign((size + kChunk - 1) / kChunk, {});
    std::future<size_t> next = read(0, ChunkAt(0, size), buffers[0].get());
    for (uint64_t at = 0, i = 0; at < size; ++i) {
        const size_t want = ChunkAt(at, size);
        const size_t n = next.get();
        if (n != want) throw BackupError("файл " + source.Path() + " изменился во время чтения");
        unsigned char* chunk = buffers[i % 2].get();
        if (at + n < size) next = read(at + n, ChunkAt(at + n, size), buffers[(i + 1) % 2].get());
        if (target) {
            // A failed write leaves through the futures' destructors, which wait for their
            // threads before the buffers go.
            auto hashing =
                std::async(std::launch::async, [&hash, chunk, n] { hash.Update(chunk, n); });
            std::future<void> chunkHashing;
            if (chunkHashes)
                chunkHashing = std::async(std::launch::async, [chunkHashes, i, chunk, n] {
                    (*chunkHashes)[i] = Sha256Of(chunk, n);
                });
            target->Write(chunk, n);
            hashing.get();
            if (chunkHashing.valid()) chunkHashing.get();
        } else {
            hash.Update(chunk, n);
        }
        at += n;
        Advance(job, name, n);
    }
    return Finish(source, size, target, job, hash);
}

void CopyEach(size_t count, CopyJob& job, const std::function<void(size_t i, CopyJob& own)>& work) {
    const size_t threads = std::min(count, Threads());
    std::mutex lock;
    std::condition_variable moved;
    // Every report of the threads, in the order they came, so the bar names each file as a
    // copy of one file after another would.
    std::vector<std::pair<std::string, uint64_t>> reports;
    uint64_t done = job.done;
    size_t running = 0, next = 0, failedAt = count;
    std::exception_ptr failure;
    auto fail = [&](size_t i, std::exception_ptr e) {
        if (i >= failedAt) return;
        failedAt = i;
        failure = std::move(e);
    };
    auto worker = [&] {
        CopyJob own;
        own.total = job.total;
        own.flushEach = job.flushEach;
        own.progress = [&, seen = uint64_t{0}](const std::string& f, uint64_t d, uint64_t) mutable {
            const std::lock_guard<std::mutex> hold(lock);
            done += d - seen;
            seen = d;
            reports.emplace_back(f, done);
            moved.notify_one();
        };
        for (;;) {
            size_t i;
            {
                const std::lock_guard<std::mutex> hold(lock);
                if (next >= count || failedAt < count) break;
                i = next++;
            }
            try {
                work(i, own);
            } catch (...) {
                const std::lock_guard<std::mutex> hold(lock);
                fail(i, std::current_exception());
            }
        }
        const std::lock_guard<std::mutex> hold(lock);
        --running;
        moved.notify_one();
    };
    std::vector<std::thread> pool;
    std::unique_lock<std::mutex> hold(lock);
    try {
        for (size_t t = 0; t < threads; ++t) {
            pool.emplace_back(worker);
            ++running;
        }
    } catch (...) {
        fail(0, std::current_exception());  // those started stop after the file at hand
    }
    bool reporting = static_cast<bool>(job.progress);
    std::vector<std::pair<std::string, uint64_t>> taken;
    for (;;) {
        moved.wait(hold, [&] { return !reports.empty() || running == 0; });
        if (reports.empty()) break;  // and every thread has stopped
        taken.clear();
        taken.swap(reports);
        if (!reporting) continue;
        hold.unlock();
        try {
            for (const auto& [f, d] : taken) job.progress(f, d, job.total);
        } catch (...) {
            hold.lock();
            fail(0, std::current_exception());
            reporting = false;
            continue;
        }
        hold.lock();
    }
    hold.unlock();
    for (std::thread& t : pool) t.join();
    job.done = done;
    if (failure) std::rethrow_exception(failure);
}

void CheckCopies(FileOps& ops, const std::vector<WrittenCopy>& copies) {
    // What one thread checks: a whole copy, or one chunk of a copy checked by chunks.
    constexpr size_t kWhole = static_cast<size_t>(-1);
    std::vector<std::pair<size_t, size_t>> parts;
    for (size_t c = 0; c < copies.size(); ++c) {
        if (copies[c].chunks.empty()) parts.emplace_back(c, kWhole);
        for (size_t k = 0; k < copies[c].chunks.size(); ++k) parts.emplace_back(c, k);
    }
    // Each copy is flushed once, by the first thread that comes to it; its failure is every
    // part's. A flush is never tried again: after a failed one, a second may succeed with the
    // data lost.
    struct Flush {
        std::mutex lock;
        bool tried = false;
        std::exception_ptr failure;
    };
    std::vector<Flush> flushes(copies.size());
    auto flush = [&](size_t c) {
        Flush& f = flushes[c];
        const std::lock_guard<std::mutex> hold(f.lock);
        if (!f.tried) {
            f.tried = true;
            try {
                ops.FlushFile(copies[c].path);
            } catch (...) {
                f.failure = std::current_exception();
            }
        }
        if (f.failure) std::rethrow_exception(f.failure);
    };
    CopyJob job;
    try {
        CopyEach(parts.size(), job, [&](size_t i, CopyJob& own) {
            const auto [c, k] = parts[i];
            const WrittenCopy& copy = copies[c];
            const std::string differs =
                "копия " + copy.path + " не совпадает с прочитанным: SHA-256 другой";
            flush(c);
            const std::unique_ptr<SourceFile> file = ops.Open(copy.path, false);
            if (k == kWhole) {
                if (CopyHashed(*file, nullptr, copy.path, own) != copy.sha256)
                    throw BackupError(differs);
                return;
            }
            if (file->Size() != copy.size) throw BackupError(differs);
            const uint64_t at = k * kChunk;
            const size_t want = ChunkAt(at, copy.size);
            const auto chunk = std::make_unique_for_overwrite<unsigned char[]>(want);
            if (file->ReadAt(at, chunk.get(), want) != want ||
                Sha256Of(chunk.get(), want) != copy.chunks[k])
                throw BackupError(differs);
        });
    } catch (const BackupError&) {
        throw;
    } catch (const std::exception& e) {
        throw BackupError(e.what());
    }
}

}  // namespace backup
