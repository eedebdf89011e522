// kelvarnost-cli: the analysis and the cleaning of the window, for scheduled runs and scripts.
#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
#endif

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/options.h"
#include "cli/usage.h"
#include "platform/codepage.h"

int main(int argc, char** argv) {
#ifdef _WIN32
    SetConsoleOutputCP(CP_UTF8);
#endif
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
#ifdef _WIN32
        args.push_back(AnsiToUtf8(argv[i]));
#else
        args.emplace_back(argv[i]);
#endif
    }
    try {
        const CliOptions options = ParseOptions(args);
        switch (options.command) {
            case CliOptions::Command::Help:
                std::cout << UsageText();
                return kExitOk;
            case CliOptions::Command::Analyze:
                return RunAnalyze(options, std::cout, std::cerr);
            case CliOptions::Command::Clean:
                return RunClean(options, std::cout, std::cerr);
            case CliOptions::Command::None:
                break;
        }
        throw UsageError("не задана команда");
    } catch (const UsageError& e) {
        std::cerr << "kelvarnost-cli: " << e.what() << "\n\n" << UsageText();
        return kExitUsage;
    } catch (const std::exception& e) {
        std::cerr << "kelvarnost-cli: " << e.what() << '\n';
        return kExitFailed;
    }
}
