#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

/// How one run of the built brvcompress went.
struct RunResult
{
    int exitCode = -1; ///< -1 when the program did not exit by itself
    int signal = 0;    ///< the signal that ended it, 0 when it exited
    bool timedOut = false;
    std::string out;
    std::string err;
};

/// Where a run of brvcompress lives.
struct RunSetup
{
    std::string dataHome;      ///< its XDG_DATA_HOME, so its scratch folders can be inspected
    std::string captureFolder; ///< where its standard output and error are collected
    std::string workDir;       ///< its working directory and TMPDIR; the test's own when empty
    std::chrono::seconds deadline{600};
    std::function<bool()> killWhen{}; ///< polled while it runs: true kills it at once (SIGKILL)
    std::string stdinFile{};          ///< read as its standard input; the test's own when empty
    bool stderrOnTerminal = false;    ///< standard error on a pseudo-terminal instead of a file
};

/// Runs the built brvcompress with args; a run that passes the deadline is killed.
RunResult runBrvcompress(const std::vector<std::string>& args, const RunSetup& setup);
