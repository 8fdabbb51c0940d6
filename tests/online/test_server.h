#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

/// tests/online/test_server.py running on 127.0.0.1, stopped again on destruction.
class TestServer
{
public:
    /// Starts the server with `arguments` and waits until it names its port.
    explicit TestServer(const std::vector<std::string>& arguments);
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    /// 0 when the server did not come up.
    int port() const { return m_port; }

    /// "http://127.0.0.1:<port>/" or the https form.
    std::string baseUrl(bool https) const;

private:
    pid_t m_pid = -1;
    int m_port = 0;
};

/// A port on 127.0.0.1 that refuses connections while this object lives: bound, never listening.
class RefusingPort
{
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    int port() const { return m_port; }

private:
    int m_socket = -1;
    int m_port = 0;
};
