/*
 * Runs the Python test server as a child process and learns its port from the child's standard
 * output, and holds a port on which nothing listens. The TestServer constructor blocks until the
 * port line, the end of the output or the deadline. A failure throws nothing and leaves the port
 * at 0, so callers check port() before using a URL.
 */
#include "test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

extern char** environ;

namespace {

/// Generous: the first start makes certificates on a shared, busy machine.
constexpr auto startDeadline = std::chrono::seconds(60);

/// Reads the "PORT <n>" line from `fd`; 0 when it does not come before the deadline.
int readPortLine(int fd)
{
    const auto deadline = std::chrono::steady_clock::now() + startDeadline;
    std::string text;
    while (text.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return 0;
        }
        pollfd entry{fd, POLLIN, 0};
        // Covers a timeout and an interrupting signal alike; the next round works out the time
        // left and ends the wait if there is none.
        if (poll(&entry, 1, static_cast<int>(left.count())) <= 0) {
            continue;
        }
        char buffer[256];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0) {
            return 0;
        }
        text.append(buffer, static_cast<size_t>(got));
    }
    if (text.rfind("PORT ", 0) != 0) {
        return 0;
    }
    // Skips the five characters of "PORT "; "PORT 8080\n" gives 8080.
    return std::atoi(text.c_str() + 5);
}

} // namespace

TestServer::TestServer(const std::vector<std::string>& arguments)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return;
    }
    std::vector<std::string> words = {BRV_TEST_PYTHON, BRV_TEST_SERVER_SCRIPT};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // Points into the strings of words, which must not grow from here on.
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, BRV_TEST_PYTHON, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Must come before reading: with this copy open, a child that died early would never produce
    // an end of file.
    close(pipeEnds[1]);
    if (failed == 0) {
        m_pid = pid;
        m_port = readPortLine(pipeEnds[0]);
    }
    close(pipeEnds[0]);
}

TestServer::~TestServer()
{
    // The guard matters, as kill with -1 would signal every process it may.
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
}

std::string TestServer::baseUrl(bool https) const
{
    return std::string(https ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port) + "/";
}

RefusingPort::RefusingPort()
{
    m_socket = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The zeroed port lets the kernel pick a free one, which getsockname then reports.
    if (m_socket >= 0 && bind(m_socket, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        m_port = ntohs(address.sin_port);
    }
}

RefusingPort::~RefusingPort()
{
    if (m_socket >= 0) {
        close(m_socket);
    }
}
