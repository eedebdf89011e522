// The table reader on arbitrary file contents: open, validate, scan, read every cell, and mark
// records deleted. A damaged file must give an error, never a read outside the file or a crash.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/database.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string dir = [] {
        // tmpfs when there is one: the DELETE below syncs, which a disk makes slow.
        std::string d =
            access("/dev/shm", W_OK) == 0 ? "/dev/shm/fuzz-dbf-XXXXXX" : "/tmp/fuzz-dbf-XXXXXX";
        if (!mkdtemp(d.data())) std::abort();
        return d;
    }();
    const std::string path = dir + "/T.DBF";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    try {
        dbf::Database db(dir);
        db.Columns("T");
        const auto all = db.Execute("SELECT * FROM T");
        for (const auto& row : all.rows.rows)
            for (const auto& cell : row) (void)cell.text.size();
    } catch (const dbf::Error&) {
    }
    try {
        dbf::Database db(dir);
        const auto cols = db.Columns("T");
        if (!cols.empty()) {
            const std::string c = cols[0].name;
            db.Execute("SELECT COUNT(*) FROM T a, T b WHERE a.`" + c + "` = b.`" + c + "`");
        }
        db.Execute("DELETE FROM T WHERE NOT 1 = 2");
    } catch (const dbf::Error&) {
    }
    return 0;
}
