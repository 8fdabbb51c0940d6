#include "online/http_client.h"

#include "test_server.h"
#include "tests/support/fixtures.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

namespace {

std::vector<std::string> serverArguments(const char* mode, const char* tls,
                                         const std::string& folder)
{
    return {"--mode", mode, "--tls", tls, "--dir", folder, "--openssl", BRV_TEST_OPENSSL};
}

} // namespace

TEST(HttpClientTest, UnreachablePortGivesErrorAndNoReply)
{
    const RefusingPort closed;
    ASSERT_NE(closed.port(), 0);
    std::string reply;
    EXPECT_EQ(CHttpClient().Get("http://127.0.0.1:" + std::to_string(closed.port()) + "/", reply),
              CURLE_COULDNT_CONNECT);
    EXPECT_EQ(reply, "");
}

TEST(HttpClientTest, ErrorStatusStillDeliversTheBody)
{
    fixtures::TempDir folder;
    const TestServer server(serverArguments("error", "none", folder.path()));
    ASSERT_NE(server.port(), 0);
    std::string reply;
    EXPECT_EQ(CHttpClient().Get(server.baseUrl(false) + "anything", reply), CURLE_OK);
    EXPECT_EQ(reply, "<html><body><h1>500 Internal Server Error</h1></body></html>");
}

TEST(HttpClientTest, RedirectIsNotFollowed)
{
    fixtures::TempDir folder;
    const TestServer server(serverArguments("service", "none", folder.path()));
    ASSERT_NE(server.port(), 0);
    std::string reply;
    EXPECT_EQ(CHttpClient().Get(server.baseUrl(false) + "redirect", reply), CURLE_OK);
    EXPECT_EQ(reply, "moved");
}

TEST(HttpClientTest, SlowServerTimesOutKeepingWhatArrived)
{
    fixtures::TempDir folder;
    const TestServer server(serverArguments("slow", "none", folder.path()));
    ASSERT_NE(server.port(), 0);
    std::string reply;
    EXPECT_EQ(CHttpClient().Get(server.baseUrl(false), reply), CURLE_OPERATION_TIMEDOUT);
    EXPECT_EQ(reply, "partial");
}

TEST(HttpClientTest, SelfSignedCertificateIsRefused)
{
    fixtures::TempDir folder;
    const TestServer server(serverArguments("service", "self", folder.path()));
    ASSERT_NE(server.port(), 0);
    std::string reply;
    EXPECT_EQ(CHttpClient().Get(server.baseUrl(true) + "verdict", reply),
              CURLE_PEER_FAILED_VERIFICATION);
    EXPECT_EQ(reply, "");
}

TEST(HttpClientTest, GivenAuthorityIsTrustedInsteadOfTheSystemOnes)
{
    fixtures::TempDir folder;
    const TestServer server(serverArguments("service", "ca", folder.path()));
    ASSERT_NE(server.port(), 0);
    const std::string url = server.baseUrl(true) + "verdict";
    const CHttpClient trusting(folder.path() + "ca.crt");

    std::string reply;
    EXPECT_EQ(CHttpClient().Get(url, reply), CURLE_PEER_FAILED_VERIFICATION);
    EXPECT_EQ(reply, "");

    EXPECT_EQ(trusting.Get(url, reply), CURLE_OK);
    EXPECT_EQ(reply, "none\n");

    // The certificate names 127.0.0.1 only, so the host name check refuses another name.
    std::string other;
    EXPECT_EQ(
        trusting.Get("https://localhost:" + std::to_string(server.port()) + "/verdict", other),
        CURLE_PEER_FAILED_VERIFICATION);
    EXPECT_EQ(other, "");
}
