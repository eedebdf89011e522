#pragma once
// Runs the built kelvarnost-cli as a child process and collects what it prints.
#include <sys/types.h>

#include <string>
#include <vector>

struct CliResult {
    int exitCode = -1;  // 128 + signal when it died of one
    std::string out, err;
};

class CliProcess {
  public:
    // Starts the program with args; standard error goes to a file in dir, standard output to a
    // pipe, and dir is its runtime directory (where the single-instance lock lives). With
    // holdOutput the pipe is full before the program starts, so that its first write to standard
    // output waits until the test reads (Release or Wait).
    CliProcess(const std::vector<std::string>& args, const std::string& dir,
               bool holdOutput = false);
    ~CliProcess();
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;

    pid_t Pid() const { return pid_; }
    // True while the program waits in a write to the full pipe.
    bool WaitingToWrite() const;
    CliResult Wait();

  private:
    pid_t pid_ = -1;
    int out_ = -1;
    size_t filler_ = 0;
    std::string errPath_;
};

CliResult RunCli(const std::vector<std::string>& args, const std::string& dir);
