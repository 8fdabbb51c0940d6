/*
 * Runs brvcompress as a child process and reports how it ended and what it printed. The
 * environment and argument lists are built as strings first, then handed to posix_spawn as pointer
 * arrays, with redirections set up as file actions. While the child lives, a polling loop empties
 * the pseudo-terminal if there is one, watches the deadline and asks killWhen. Once the child has
 * been collected, its status and captured text go into the RunResult.
 */
#include "tests/cli/brvcompress_run.h"

#include "tests/support/fixtures.h"

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <thread>

extern char** environ;

namespace {

// The result points into the strings of texts, which must therefore stay alive and unchanged while
// it is used. The closing null marks the end of the list for posix_spawn.
std::vector<char*> pointers(std::vector<std::string>& texts)
{
    std::vector<char*> result;
    for (std::string& text : texts) {
        result.push_back(text.data());
    }
    result.push_back(nullptr);
    return result;
}

// The run's environment: the test's own, with its data home and, when given, its temporary folder.
std::vector<std::string> environment(const RunSetup& setup)
{
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        // rfind with position 0 matches at the start only, so this is a prefix test. The inherited
        // entries are dropped because a second XDG_DATA_HOME or TMPDIR would leave it open which
        // one the child reads.
        if (entry.rfind("XDG_DATA_HOME=", 0) != 0 &&
            (setup.workDir.empty() || entry.rfind("TMPDIR=", 0) != 0)) {
            env.push_back(entry);
        }
    }
    env.push_back("XDG_DATA_HOME=" + setup.dataHome);
    if (!setup.workDir.empty()) {
        env.push_back("TMPDIR=" + setup.workDir);
    }
    return env;
}

// A pseudo-terminal whose far end is handed to the child; closes what it still holds.
class Terminal
{
public:
    // The near end is non-blocking so that drainInto returns when nothing is waiting. Both members
    // start at -1, so the destructor closes nothing that was not opened.
    Terminal()
    {
        if (::openpty(&m_near, &m_far, nullptr, nullptr, nullptr) == 0) {
            ::fcntl(m_near, F_SETFL, O_NONBLOCK);
            // The child gets the far end as its standard error only.
            ::fcntl(m_near, F_SETFD, FD_CLOEXEC);
            ::fcntl(m_far, F_SETFD, FD_CLOEXEC);
        }
    }
    ~Terminal()
    {
        closeFar();
        if (m_near >= 0) {
            ::close(m_near);
        }
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    int farEnd() const { return m_far; }
    // May be called twice: runBrvcompress calls it after the start and the destructor calls it
    // again, when -1 makes it do nothing.
    void closeFar()
    {
        if (m_far >= 0) {
            ::close(m_far);
            m_far = -1;
        }
    }
    /// Reads what is waiting, so the child never blocks on a full terminal.
    void drainInto(std::string& text) const
    {
        char buffer[4096];
        // Ends when read gives 0 or -1, be it that nothing is waiting or that the far end is
        // closed.
        for (ssize_t got; (got = ::read(m_near, buffer, sizeof buffer)) > 0;) {
            text.append(buffer, static_cast<std::size_t>(got));
        }
    }

private:
    int m_near = -1;
    int m_far = -1;
};

} // namespace

RunResult runBrvcompress(const std::vector<std::string>& args, const RunSetup& setup)
{
    // No separator is added, so captureFolder has to end in a slash.
    const std::string outFile = setup.captureFolder + "stdout";
    const std::string errFile = setup.captureFolder + "stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::optional<Terminal> terminal;
    if (setup.stderrOnTerminal) {
        terminal.emplace();
        // The duplicate made by dup2 does not carry the close-on-exec flag, so descriptor 2 stays
        // open in the child while the original far end closes.
        posix_spawn_file_actions_adddup2(&actions, terminal->farEnd(), STDERR_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    if (!setup.stdinFile.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, setup.stdinFile.c_str(), O_RDONLY,
                                         0);
    }
    // File actions run in the order they were added, so the output and input files above are
    // opened before the folder changes and their relative paths still mean the test's own folder.
    if (!setup.workDir.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, setup.workDir.c_str());
    }
    // env and argStore own the text that the pointer arrays refer to, so they are named locals
    // that outlive the call.
    std::vector<std::string> env = environment(setup);
    std::vector<std::string> argStore{BRVCOMPRESS_PATH};
    argStore.insert(argStore.end(), args.begin(), args.end());

    RunResult result;
    pid_t pid = 0;
    const int spawnError = posix_spawn(&pid, BRVCOMPRESS_PATH, &actions, nullptr,
                                       pointers(argStore).data(), pointers(env).data());
    posix_spawn_file_actions_destroy(&actions);
    // exitCode stays -1 and signal 0, which tells a failed start from a run that ended.
    if (spawnError != 0) {
        result.err = "cannot start " BRVCOMPRESS_PATH;
        return result;
    }
    if (terminal) {
        terminal->closeFar();
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + setup.deadline;
    // With WNOHANG, waitpid gives 0 while the child still runs and fills status once it has ended.
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (terminal) {
            terminal->drainInto(result.err);
        }
        const bool late = std::chrono::steady_clock::now() > deadline;
        // A late run is killed without asking killWhen. After the kill a blocking waitpid collects
        // the child, so status shows the signal; timedOut stays false when killWhen asked for it.
        if (late || (setup.killWhen && setup.killWhen())) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            result.timedOut = late;
            break;
        }
        // Sets the pace of the loop: killWhen is asked roughly every 20 ms, so shorter moments can
        // go unseen.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    result.out = fixtures::readBytes(outFile);
    // Picks up what the child wrote between the last round of the loop and its end.
    if (terminal) {
        terminal->drainInto(result.err);
    } else {
        result.err = fixtures::readBytes(errFile);
    }
    return result;
}
