#pragma once
// The work report's process state (report/report.h) as a fresh process has it, and the platform
// hooks the report writes through, for the life of one object; afterwards the system's hooks,
// the build's version and a fresh state again, so that no test leaks its switches into the next.
#include <string>

#include "platform/app_dir.h"
#include "platform/clock.h"
#include "platform/launcher.h"
#include "report/report.h"

class FreshReport {
  public:
    // An empty appDir leaves the application directory to the code under test; a null clock or
    // launcher is the system's.
    explicit FreshReport(const std::string& appDir = "", Clock* clock = nullptr,
                         Launcher* launcher = nullptr)
        : version_(ReportVersion) {
        if (!appDir.empty()) SetApplicationDirectory(appDir);
        SetClock(clock);
        SetLauncher(launcher);
        Reset();
    }
    ~FreshReport() {
        SetApplicationDirectory("");
        SetClock(nullptr);
        SetLauncher(nullptr);
        Reset();
        ReportVersion = version_;
    }
    FreshReport(const FreshReport&) = delete;
    FreshReport& operator=(const FreshReport&) = delete;

  private:
    static void Reset() {
        ReportOff = false;
        ReportFile.clear();
        WriteCount = 0;
        RuleWidth = 0;
    }

    ReportVersionNumbers version_;
};
