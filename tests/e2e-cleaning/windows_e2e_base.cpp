// Host side of the end-to-end run under Wine (.ci/windows): writes the small base of the Linux
// end-to-end tests into a folder and prints what the Windows program must make of it, worked out
// from the base's rows rather than through the driver.
//   windows-e2e-base DIR [--registers] [--keep DHn]... [--keep-system NAME]...
// Output, one item a line: "document<TAB>line" and "system<TAB>line" for the lines the analysis
// lists, then "deleted<TAB>FILE.DBF<TAB>n n n" with the 0-based records the cleaning marks.
#include <cstring>
#include <iostream>
#include <string>

#include "tests/cleaning/sample_base.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: windows-e2e-base DIR [--registers] [--keep DHn]... "
                     "[--keep-system NAME]...\n";
        return 2;
    }
    testbase::Choice choice;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--registers") {
            choice.registers = true;
        } else if ((arg == "--keep" || arg == "--keep-system") && i + 1 < argc) {
            (arg == "--keep" ? choice.keptDocuments : choice.keptSystem).insert(argv[++i]);
        } else {
            std::cerr << "windows-e2e-base: unknown argument " << arg << "\n";
            return 2;
        }
    }
    testbase::Write(argv[1]);
    for (const auto& line : testbase::DocumentLines()) std::cout << "document\t" << line << "\n";
    for (const auto& line : testbase::SystemLines()) std::cout << "system\t" << line << "\n";
    for (const auto& [file, records] : testbase::ExpectedDeleted(choice)) {
        std::cout << "deleted\t" << file << "\t";
        for (size_t i = 0; i < records.size(); ++i) std::cout << (i ? " " : "") << records[i];
        std::cout << "\n";
    }
    return 0;
}
