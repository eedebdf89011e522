#pragma once
// Runs the built kelvarnost-cli as a child process with its output in files.
#include <sys/types.h>

#include <string>
#include <vector>

struct CliResult {
    int exitCode = -1;  // 128 + signal when it died of one
    std::string out, err;
};

class CliProcess {
  public:
    // Starts the program with args; standard output and error go to files in dir.
    CliProcess(const std::vector<std::string>& args, const std::string& dir);
    ~CliProcess();
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;

    pid_t Pid() const { return pid_; }
    std::string OutSoFar() const;
    CliResult Wait();

  private:
    pid_t pid_ = -1;
    std::string outPath_, errPath_;
};

CliResult RunCli(const std::vector<std::string>& args, const std::string& dir);
