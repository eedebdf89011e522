// kelvarnost-demo-base DIR [--seed N] [--scale N]: writes the synthetic base into DIR.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "tools/demo_base/demo_base.h"

int main(int argc, char** argv) {
    std::string dir;
    unsigned long seed = 1;
    long scale = 10;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--seed" || arg == "--scale") && i + 1 < argc) {
            char* end = nullptr;
            const long v = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || v < (arg == "--seed" ? 0 : 1)) {
                std::fprintf(stderr, "kelvarnost-demo-base: bad value for %s\n", arg.c_str());
                return 2;
            }
            if (arg == "--seed")
                seed = static_cast<unsigned long>(v);
            else
                scale = v;
        } else if (dir.empty() && !arg.empty() && arg[0] != '-') {
            dir = arg;
        } else {
            dir.clear();
            break;
        }
    }
    if (dir.empty()) {
        std::fprintf(stderr,
                     "usage: kelvarnost-demo-base DIR [--seed N] [--scale N]\n"
                     "  writes a synthetic base of 100 * scale documents (scale 10 by "
                     "default) into DIR\n");
        return 2;
    }
    try {
        const auto summary =
            demo::GenerateDemoBase(dir, static_cast<uint32_t>(seed), static_cast<int>(scale));
        std::printf("%s: %lld documents, cut-off %s\n", dir.c_str(),
                    static_cast<long long>(summary.records.at("1SJOURN")), summary.cutoff.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kelvarnost-demo-base: %s\n", e.what());
        return 1;
    }
    return 0;
}
