#include "online/http_client.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>

#include <cctype>
#include <cstdio>
#include <memory>

namespace {

struct EasyHandleDeleter
{
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

struct UrlHandleDeleter
{
    void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};

struct CurlTextDeleter
{
    void operator()(char* text) const { curl_free(text); }
};

using EasyHandle = std::unique_ptr<CURL, EasyHandleDeleter>;
using UrlHandle = std::unique_ptr<CURLU, UrlHandleDeleter>;
using CurlText = std::unique_ptr<char, CurlTextDeleter>;

constexpr long connectTimeoutSeconds = 8;
constexpr long transferTimeoutSeconds = 10;

/// libcurl's process-wide set-up is not thread-safe on its own; do it once, before any handle.
void initialiseCurlOnce()
{
    static const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
    (void)result;
}

std::string urlPart(CURLU* url, CURLUPart part)
{
    char* raw = nullptr;
    if (curl_url_get(url, part, &raw, 0) != CURLUE_OK) {
        return {};
    }
    const CurlText text(raw);
    return text ? std::string(text.get()) : std::string();
}

std::string lowerCase(std::string text)
{
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

/// Judged from the text alone: a name, even "localhost", may resolve anywhere.
bool isLoopbackAddress(const std::string& host)
{
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) {
        return (ntohl(v4.s_addr) >> 24) == 127;
    }
    in6_addr v6{};
    return host.size() > 2 && host.front() == '[' && host.back() == ']' &&
           inet_pton(AF_INET6, host.substr(1, host.size() - 2).c_str(), &v6) == 1 &&
           IN6_IS_ADDR_LOOPBACK(&v6);
}

/// The libcurl protocol list for a request, or nullptr when the address may not be used.
const char* allowedProtocols(const std::string& scheme, const std::string& host)
{
    if (scheme == "https") {
        return "https";
    }
    if (scheme == "http" && isLoopbackAddress(host)) {
        return "http,https";
    }
    return nullptr;
}

} // namespace

CHttpClient::CHttpClient(std::string caFile) : m_caFile(std::move(caFile)) {}

int32_t CHttpClient::Get(const std::string& url, std::string& reply) const
{
    std::size_t offered = 0;
    return Get(url, reply, offered);
}

int32_t CHttpClient::Get(const std::string& url, std::string& reply, std::size_t& offered) const
{
    offered = 0;
    initialiseCurlOnce();
    // libcurl is handed this parsed address, so the host judged here is the host it connects to.
    const UrlHandle address(curl_url());
    EasyHandle handle(curl_easy_init());
    if (!address || !handle) {
        return CURLE_FAILED_INIT;
    }
    if (curl_url_set(address.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        std::fprintf(stderr, "HTTP request refused: the address is not an absolute URL\n");
        return CURLE_URL_MALFORMAT;
    }
    const std::string scheme = lowerCase(urlPart(address.get(), CURLUPART_SCHEME));
    const std::string host = urlPart(address.get(), CURLUPART_HOST);
    const char* protocols = allowedProtocols(scheme, host);
    if (protocols == nullptr) {
        std::fprintf(stderr,
                     "HTTP request to %s://%s refused: only https is allowed, and http only to "
                     "a loopback address such as 127.0.0.1 or [::1]\n",
                     scheme.c_str(), host.c_str());
        return CURLE_UNSUPPORTED_PROTOCOL;
    }

    CURL* curl = handle.get();
    ReplySink sink{reply};
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CHttpClient::AppendReply);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    // Each of these bounds what a peer can make of the request: without one, nothing is sent.
    const CURLcode guards[] = {
        curl_easy_setopt(curl, CURLOPT_CURLU, address.get()),
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, protocols),
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, protocols),
        // Refuses an announced length at once; the callback bounds a length not announced.
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxReplyBytes)),
    };
    for (const CURLcode guard : guards) {
        if (guard != CURLE_OK) {
            return guard;
        }
    }
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_caFile.empty()) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, m_caFile.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, connectTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, transferTimeoutSeconds);
    const CURLcode result = curl_easy_perform(curl);
    offered = sink.offered;
    if (sink.offered > sink.kept || result == CURLE_FILESIZE_EXCEEDED) {
        // The start of an oversized reply is of no use: drop it rather than hand on a fragment.
        reply.resize(reply.size() - sink.kept);
    }
    return result;
}

size_t CHttpClient::AppendReply(char* data, size_t size, size_t count, void* sink)
{
    if (data == nullptr || sink == nullptr) {
        // Any count other than the delivered one makes libcurl end the transfer.
        return 0;
    }
    ReplySink& into = *static_cast<ReplySink*>(sink);
    const size_t bytes = size * count;
    into.offered += bytes;
    if (bytes > maxReplyBytes - into.kept) {
        return 0;
    }
    into.reply.append(data, bytes);
    into.kept += bytes;
    return bytes;
}
