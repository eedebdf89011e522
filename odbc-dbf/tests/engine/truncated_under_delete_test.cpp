// Another process that ignores the lock and cuts a table short while a DELETE sets its flags:
// the statement fails, the process goes on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "dbf/writer.h"
#include "tests/engine/engine_fixture.h"

using namespace enginetest;

namespace {

constexpr int kRecords = 160000;  // of 256 bytes: 40 MiB, marked on several threads
constexpr off_t kHeader = 32 + 32 * 2 + 1;

void WriteBigTable(const std::string& path) {
    dbf::TableWriter writer(path, {{"IDDOC", 'C', 9}, {"SP1", 'C', 246}}, {2005, 1, 1});
    for (int i = 0; i < kRecords; ++i) writer.Add({std::to_string(i), "x"});
    writer.Finish();
}

// Forks a process that watches this one's mappings and truncates `path` to one record as soon
// as the file is mapped, that is while the flags are being set. Only system calls in the child:
// the parent may have threads.
pid_t StartTruncator(const std::string& path) {
    const std::string maps = "/proc/" + std::to_string(getpid()) + "/maps";
    const pid_t child = fork();
    if (child != 0) return child;
    static char buffer[1 << 16];
    for (int tries = 0; tries < 200000; ++tries) {
        const int fd = open(maps.c_str(), O_RDONLY);
        if (fd < 0) _exit(2);
        bool mapped = false;
        size_t kept = 0;
        for (;;) {
            const ssize_t n = read(fd, buffer + kept, sizeof buffer - kept - 1);
            if (n <= 0) break;
            buffer[kept + static_cast<size_t>(n)] = '\0';
            if (std::strstr(buffer, path.c_str()) != nullptr) {
                mapped = true;
                break;
            }
            // Keep the tail, in case the name spans two reads.
            const size_t total = kept + static_cast<size_t>(n);
            kept = std::min<size_t>(total, path.size());
            std::memmove(buffer, buffer + total - kept, kept);
        }
        close(fd);
        if (mapped) _exit(truncate(path.c_str(), kHeader + 256) == 0 ? 0 : 3);
    }
    _exit(1);
}

TEST(TruncatedUnderDelete, FailsTheStatementInsteadOfRaisingSigbus) {
    for (int round = 0; round < 3; ++round) {
        TempDir dir;
        const std::string table = dir.File("DT1.DBF");
        WriteBigTable(table);
        const pid_t truncator = StartTruncator(table);
        ASSERT_GT(truncator, 0);
        std::string outcome = "no error";
        try {
            dbf::Database db(dir.Path());
            db.Execute("DELETE FROM DT1 WHERE IDDOC <> 'none'");
        } catch (const dbf::Error& e) {
            outcome = e.what();
        }
        int status = 0;
        waitpid(truncator, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "the truncating process did not truncate: " << status;
        // Cut short after the last flag the statement may well have finished: either is right,
        // as long as it ends in a failure of the statement or a success, not a signal.
        if (outcome != "no error") {
            EXPECT_NE(outcome.find("changed while"), std::string::npos) << outcome;
        }
        std::printf("round %d: %s\n", round, outcome.c_str());
    }
}

}  // namespace
