#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

/// One blocking HTTPS GET through libcurl (plain HTTP to loopback only). Keeps no state between
/// requests: each call creates and destroys its own handle, so calls from different threads
/// share nothing.
class CHttpClient
{
public:
    /// The largest reply body accepted. The service answers with small JSON documents; a peer
    /// that sends more is broken or hostile, and reading it whole would exhaust memory.
    static constexpr std::size_t maxReplyBytes = 64 * 1024;

    /// What the write callback keeps of one transfer. `reply` is the caller's buffer.
    struct ReplySink
    {
        std::string& reply;
        std::size_t kept = 0;    ///< bytes of this transfer appended to `reply`
        std::size_t offered = 0; ///< bytes libcurl handed to the callback, kept or not
    };

    /// `caFile`, when not empty, is the only certificate authority bundle trusted for HTTPS
    /// instead of the system's; verification stays strict either way.
    explicit CHttpClient(std::string caFile = {});

    /// Appends the response body to `reply` and returns the libcurl result code: 0 for a
    /// completed transfer whatever its HTTP status, 2 when no handle could be created.
    /// No redirects, strict certificate and host checks, 8 s to connect, 10 s in all.
    ///
    /// Only https is spoken, and plain http only to a host written as a loopback address
    /// (127.0.0.0/8 or [::1]) for local services. Any other address is refused before anything
    /// is sent, with a line on stderr: result 1, or 3 when `url` is not an absolute URL.
    /// A body over `maxReplyBytes` is refused too: result 63 when its length was announced,
    /// 23 otherwise, and `reply` is left as it was.
    int32_t Get(const std::string& url, std::string& reply) const;

    /// As above; `offered` receives the number of body bytes libcurl handed to the callback.
    int32_t Get(const std::string& url, std::string& reply, std::size_t& offered) const;

    /// The libcurl write callback: appends the delivered bytes to the `ReplySink` behind
    /// `sink`, or ends the transfer when they would take it past `maxReplyBytes`.
    static size_t AppendReply(char* data, size_t size, size_t count, void* sink);

private:
    std::string m_caFile;
};
