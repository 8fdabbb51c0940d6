#include "online/http_client.h"

#include <curl/curl.h>

#include <memory>

namespace {

struct EasyHandleDeleter
{
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

using EasyHandle = std::unique_ptr<CURL, EasyHandleDeleter>;

constexpr long connectTimeoutSeconds = 8;
constexpr long transferTimeoutSeconds = 10;

/// libcurl's process-wide set-up is not thread-safe on its own; do it once, before any handle.
void initialiseCurlOnce()
{
    static const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
    (void)result;
}

} // namespace

CHttpClient::CHttpClient(std::string caFile) : m_caFile(std::move(caFile)) {}

int32_t CHttpClient::Get(const std::string& url, std::string& reply) const
{
    initialiseCurlOnce();
    EasyHandle handle(curl_easy_init());
    if (!handle) {
        return CURLE_FAILED_INIT;
    }
    CURL* curl = handle.get();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CHttpClient::AppendReply);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_caFile.empty()) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, m_caFile.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, connectTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, transferTimeoutSeconds);
    return curl_easy_perform(curl);
}

size_t CHttpClient::AppendReply(char* data, size_t size, size_t count, void* reply)
{
    if (data == nullptr || reply == nullptr) {
        // Any count other than the delivered one makes libcurl end the transfer.
        return 0;
    }
    static_cast<std::string*>(reply)->append(data, size * count);
    return size * count;
}
