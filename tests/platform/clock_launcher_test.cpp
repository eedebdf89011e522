#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <stdexcept>
#include <thread>

#include "platform/clock.h"
#include "platform/launcher.h"
#include "tests/support/temp_dir.h"

namespace {

class FixedClock : public Clock {
  public:
    std::string LongDate() override { return "22 декабря 2026 г."; }
    std::string TimeText() override { return "14:03:27"; }
    double SecondsSinceMidnight() override { return 50607; }
    int CurrentYear() override { return 2026; }
};

class RecordingLauncher : public Launcher {
  public:
    void OpenInEditor(const std::string& path) override { opened.push_back(path); }
    std::vector<std::string> opened;
};

}  // namespace

TEST(Clock, FixedClockReplacesTheSystemOneUntilReset) {
    FixedClock fixed;
    SetClock(&fixed);
    EXPECT_EQ(CurrentClock().LongDate(), "22 декабря 2026 г.");
    SetClock(nullptr);
    EXPECT_NE(&CurrentClock(), &fixed);
}

TEST(Clock, SystemClockGivesTheDocumentedForms) {
    SetClock(nullptr);
    Clock& clock = CurrentClock();
    EXPECT_TRUE(std::regex_match(clock.TimeText(), std::regex(R"(\d\d.\d\d.\d\d)")))
        << clock.TimeText();
    const int year = clock.CurrentYear();
    EXPECT_GE(year, 2024);
    EXPECT_NE(clock.LongDate().find(std::to_string(year)), std::string::npos) << clock.LongDate();
    const double seconds = clock.SecondsSinceMidnight();
    EXPECT_GE(seconds, 0);
    EXPECT_LT(seconds, 86400);
}

TEST(Launcher, TestLauncherReplacesTheSystemOneUntilReset) {
    RecordingLauncher recording;
    SetLauncher(&recording);
    CurrentLauncher().OpenInEditor("/x/Kelvarnost.log");
    EXPECT_EQ(recording.opened, std::vector<std::string>{"/x/Kelvarnost.log"});
    SetLauncher(nullptr);
    EXPECT_NE(&CurrentLauncher(), &recording);
}

#ifndef _WIN32
namespace {

// PATH narrowed to one folder for the life of the object.
class ScopedPath {
  public:
    explicit ScopedPath(const std::string& dir)
        : old_(std::getenv("PATH") ? std::getenv("PATH") : "") {
        setenv("PATH", dir.c_str(), 1);
    }
    ~ScopedPath() { setenv("PATH", old_.c_str(), 1); }

  private:
    std::string old_;
};

}  // namespace

TEST(Launcher, SystemLauncherStartsTheDefaultHandlerWithThePathAsOneArgument) {
    TempDir dir;
    const std::string out = dir.File("argument.txt");
    const std::string script = dir.File("xdg-open");
    std::ofstream(script) << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << out << ".part'\n"
                          << "mv '" << out << ".part' '" << out << "'\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);

    ScopedPath path(dir.Path() + ":/usr/bin:/bin");
    SetLauncher(nullptr);
    const std::string file = dir.File("Мой отчет; $(touch x).log");
    CurrentLauncher().OpenInEditor(file);
    for (int i = 0; i < 500 && !std::filesystem::exists(out); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(out);
    const std::string seen{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(seen, "1|" + file);
    EXPECT_FALSE(std::filesystem::exists("x"));
}

TEST(Launcher, MissingHandlerRaisesWithTheDescription) {
    TempDir empty;
    ScopedPath path(empty.Path());
    SetLauncher(nullptr);
    try {
        CurrentLauncher().OpenInEditor("/tmp/report.log");
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("xdg-open"), std::string::npos) << e.what();
    }
}
#endif
