#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

/// One blocking HTTP or HTTPS GET through libcurl. Keeps no state between requests: each call
/// creates and destroys its own handle, so calls from different threads share nothing.
class CHttpClient
{
public:
    /// `caFile`, when not empty, is the only certificate authority bundle trusted for HTTPS
    /// instead of the system's; verification stays strict either way.
    explicit CHttpClient(std::string caFile = {});

    /// Appends the response body to `reply` and returns the libcurl result code: 0 for a
    /// completed transfer whatever its HTTP status, 2 when no handle could be created.
    /// No redirects, strict certificate and host checks, 8 s to connect, 10 s in all.
    int32_t Get(const std::string& url, std::string& reply) const;

    /// The libcurl write callback: appends the delivered bytes to the std::string `reply`.
    static size_t AppendReply(char* data, size_t size, size_t count, void* reply);

private:
    std::string m_caFile;
};
