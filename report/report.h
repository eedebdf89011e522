#pragma once
// The work report: a text file in the application directory to which every status message,
// alert and analysis result is appended as one line, with a header in front of the first line
// this Report writes (one Report a process: the session's). No file stays open between calls.
#include <cstdint>
#include <string>

class Clock;
class Launcher;

// The version shown in the header; the build's version unless a test puts another in place.
struct ReportVersionNumbers {
    int32_t Major, Minor, Revision;
};

// Title + " v." + major + "." + minor (at least 2 digits) + "." + revision (at least 3 digits).
std::string ReportVersionText(const std::string& title, const ReportVersionNumbers& version);

class Report {
  public:
    // The clock stamps the lines and dates the header; the launcher opens the report.
    Report(Clock& clock, Launcher& launcher);

    // The options start-up reads from the settings.
    std::string ReportFile;  // relative to the application directory; empty: no report
    bool ReportOff = false;  // true: no report at all
    ReportVersionNumbers ReportVersion;

    // Appends one line: plain, or time-stamped "hh:nn:ss :: "; with RuleAfter a rule follows.
    // Failures raise TextFileError.
    void WriteReport(const std::string& Text, bool Plain, bool RuleAfter);
    // Empties the report; every failure is swallowed.
    void ResetReport();
    // Opens the report in the editor; a failure becomes a time-stamped report line.
    void OpenReport();
    // When the report's file is a symbolic link, turns the report off (it is never written
    // through a link) and returns the file's path; otherwise empty.
    std::string RefuseReportLink();

    // The lines written between the two go to the file in one append at EndBatch, for runs of
    // lines with no work between them: one open of the file for all (three trips to the Wine
    // server each). Batches nest; the outermost end writes. EndBatch's failures raise
    // TextFileError, as WriteReport's.
    void BeginBatch();
    void EndBatch();

    const std::string& AppDir() const { return appDir_; }  // recomputed by each call on entry
    int32_t WriteCount() const { return writeCount_; }     // calls that got past the off/empty test
    int32_t RuleWidth() const { return ruleWidth_; }       // characters of the header's title line

  private:
    bool Disabled() const;
    std::string ReportPath() const;
    std::string Header();

    Clock& clock_;
    Launcher& launcher_;
    std::string appDir_;
    int32_t writeCount_ = 0;
    int32_t ruleWidth_ = 0;
    int32_t batchDepth_ = 0;
    std::string pending_;  // the batch's text, with the path it goes to
    std::string pendingPath_;
};

// A batch for a scope: ended by End(), or, when the scope is left by a return or an exception,
// by the destructor, which swallows a failure to write.
class ReportBatch {
  public:
    explicit ReportBatch(Report& report) : report_(report) { report_.BeginBatch(); }
    ~ReportBatch();
    ReportBatch(const ReportBatch&) = delete;
    ReportBatch& operator=(const ReportBatch&) = delete;
    void End();

  private:
    Report& report_;
    bool ended_ = false;
};
