// A writer that ignores every lock, at the moments that used to matter: between the two reads of
// a file that a copy once made, and on the copy itself before it is checked. A backup or a
// restore either holds exactly what its manifest says or fails; it never reports a bad copy made.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>

#include "tests/backup/backup_files.h"

namespace fs = std::filesystem;
using namespace backuptest;

namespace {

std::string NameOf(const std::string& path) {
    const std::u8string name =
        fs::path(std::u8string(path.begin(), path.end())).filename().u8string();
    return std::string(name.begin(), name.end());
}

// Flips one byte of the file on disk, as another program would.
void Meddle(const std::string& path, uint64_t offset) {
    std::fstream f(fs::path(std::u8string(path.begin(), path.end())),
                   std::ios::in | std::ios::out | std::ios::binary);
    f.seekg(static_cast<std::streamoff>(offset));
    const char c = static_cast<char>(f.get());
    f.seekp(static_cast<std::streamoff>(offset));
    f.put(static_cast<char>(c ^ 1));
    ASSERT_TRUE(f.good()) << path;
}

// The system's operations, with a writer let in once: right after the first read of a file
// named `readName` (at a byte that read already took), or just before the flush of a file whose
// name begins with `flushName` (at `flushAt`).
class MeddlingOps final : public FileOps {
  public:
    std::string readName, flushName;
    uint64_t flushAt = 100;

    std::unique_ptr<SourceFile> Open(const std::string& path, bool hold) override {
        return std::make_unique<Source>(real_.Open(path, hold), *this);
    }
    std::unique_ptr<TargetFile> CreateNew(const std::string& path) override {
        return real_.CreateNew(path);
    }
    void FlushFile(const std::string& path) override {
        {
            // The copies are flushed from a few threads at once.
            const std::lock_guard<std::mutex> hold(flushes_);
            if (!flushName.empty() && NameOf(path).rfind(flushName, 0) == 0) {
                Meddle(path, flushAt);
                flushName.clear();
            }
        }
        real_.FlushFile(path);
    }
    void SyncDirectory(const std::string& dir) override { real_.SyncDirectory(dir); }
    uint64_t FreeSpace(const std::string& dir) override { return real_.FreeSpace(dir); }
    void RenameOver(const std::string& from, const std::string& to) override {
        real_.RenameOver(from, to);
    }

  private:
    std::mutex flushes_;
    class Source final : public SourceFile {
      public:
        Source(std::unique_ptr<SourceFile> real, MeddlingOps& ops)
            : real_(std::move(real)), ops_(ops) {}
        uint64_t Size() const override { return real_->Size(); }
        size_t ReadAt(uint64_t offset, void* buffer, size_t size) const override {
            // One read at a time, so a read beside the first one comes after the writer.
            const std::lock_guard<std::mutex> hold(ops_.reads_);
            const size_t n = real_->ReadAt(offset, buffer, size);
            if (offset == 0 && n > 100 && NameOf(Path()) == ops_.readName) {
                ops_.readName.clear();
                Meddle(Path(), 100);
            }
            return n;
        }
        const std::string& Path() const override { return real_->Path(); }

      private:
        std::unique_ptr<SourceFile> real_;
        MeddlingOps& ops_;
    };

    FileOps& real_ = SystemFileOps();
    std::mutex reads_;
};

#ifndef _WIN32  // there, a table held for the copy cannot be written at all
TEST(ConcurrentWriter, ABackupHoldsTheBytesItHashed) {
    SmallBase b;
    const std::string journal = Read(b.base.File("1SJOURN.DBF"));
    MeddlingOps ops;
    ops.readName = "1SJOURN.DBF";
    const auto done = backup::MakeBackup(b.Request(), {}, ops);
    EXPECT_NO_THROW(backup::VerifyBackup(done.folder));
    EXPECT_EQ(Read(done.folder + "/1SJOURN.DBF"), journal);
}
#endif

TEST(ConcurrentWriter, ARestorePutsBackTheBytesItChecked) {
    SmallBase b;
    const auto original = Files(b.base.Path());
    const auto done = backup::MakeBackup(b.Request());
    b.Purge(done.manifest);
    MeddlingOps ops;
    ops.readName = "1SJOURN.DBF";
    const auto outcome = backup::RestoreBackup(done.folder, done.manifest, b.base.Path(), {}, ops);
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(Files(b.base.Path()), original);
}

// A copy changed after it was written is caught before anything relies on it: no backup is
// reported (so no purge follows), no file of the base is replaced. The journal is most of the
// bytes, so its copy is checked chunk by chunk: a change in its first or a later chunk.
TEST(ConcurrentWriter, ACopyChangedAfterItWasWrittenFailsTheWhole) {
    for (const uint64_t at : {uint64_t{100}, uint64_t{1200} * 1024}) {
        SCOPED_TRACE("changed at " + std::to_string(at));
        SmallBase b;
        const auto original = Files(b.base.Path());
        {
            MeddlingOps ops;
            ops.flushName = "1SJOURN.DBF";
            ops.flushAt = at;
            EXPECT_THROW(backup::MakeBackup(b.Request(), {}, ops), backup::BackupError);
            EXPECT_TRUE(!fs::exists(b.copies) || fs::is_empty(b.copies));
            EXPECT_EQ(Files(b.base.Path()), original);
        }
        const auto done = backup::MakeBackup(b.Request());
        b.Purge(done.manifest);
        const auto purged = Files(b.base.Path());
        MeddlingOps ops;
        ops.flushName = "1SJOURN.DBF.kelvarnost-";
        ops.flushAt = at;
        const auto outcome =
            backup::RestoreBackup(done.folder, done.manifest, b.base.Path(), {}, ops);
        EXPECT_NE(outcome.error.find("не совпадает"), std::string::npos) << outcome.error;
        EXPECT_TRUE(outcome.restored.empty());
        EXPECT_EQ(Files(b.base.Path()), purged);
    }
}

}  // namespace
