// kelvarnost-cli analyze: the lists the window would show, one line each.
#include <ostream>

#include "cli/batch.h"
#include "cli/commands.h"

int RunAnalyze(const CliOptions& options, std::ostream& out, std::ostream& err) {
    BatchRun run(options.settingsFile, options.showAll, out, err);
    if (!run.Analyze()) return kExitFailed;
    for (const auto& line : run.ui().documents) out << line.text << '\n';
    for (const auto& line : run.ui().systemTables) out << line.text << '\n';
    out.flush();
    return kExitOk;
}
