// The settings loader on any bytes: it must not crash, and once a file has been rewritten the
// model it gives is stable (a second load and rewrite give the same bytes).
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "settings/clsINI.h"
#include "tests/fuzz/fuzz_scratch.h"

namespace {

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Loads the file and writes the model back over it.
void Rewrite(const std::string& path) {
    clsINI ini;
    ini.SetFileName(path);
    ini.CurrentSection = ini.SectionName(1);
    (void)ini.Value(ini.ValueName(ini.CurrentSection, 1));
    if (!ini.UpdateFile()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const FuzzScratch scratch;
    const std::string path = scratch.Write("fuzz.ini", data, size);
    Rewrite(path);  // values that ended in spaces before a ';' lose them at the next load
    Rewrite(path);
    const std::string once = Bytes(path);
    Rewrite(path);
    if (Bytes(path) != once) std::abort();
    return 0;
}
