/*
 * Drives CHttpClient against a real local server and checks both the libcurl result code and the
 * text left in the reply. A test that needs a server creates its temporary folder first and the
 * TestServer after it, so the server is stopped before the folder object goes. The port is
 * asserted to be non-zero before a URL is built, because a failed start shows in no other way.
 * Whether a refused request was really held back is read from the server through lastVerdict, not
 * concluded from the client's result code.
 */
#include "online/http_client.h"

#include "test_server.h"
#include "tests/support/fixtures.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <fstream>

namespace {

std::vector<std::string> serverArguments(const char* mode, const char* tls,
                                         const std::string& folder)
{
    return {"--mode", mode, "--tls", tls, "--dir", folder, "--openssl", BRV_TEST_OPENSSL};
}

/// Any request to this path in the service mode changes the server's verdict from "none".
const std::string serviceRequestPath = "/reply//Index/UserLogin/DoLoadInfo";

// Fetches over plain HTTP, so the server must have been started with tls "none". The result code
// is dropped: a fetch that delivers nothing leaves an empty string, which cannot equal the
// expected "none\n".
std::string lastVerdict(const TestServer& server)
{
    std::string verdict;
    CHttpClient().Get(server.baseUrl(false) + "verdict", verdict);
    return verdict;
}

/// The body the length and chunked modes of the test server send: bytes 0 to 255, repeated.
std::string bodyOfSize(std::size_t size)
{
    // The values wrap after 255, so 65536 bytes are 256 full runs and 65537 bytes end in one extra
    // zero. A piece that is lost or out of place therefore tends to show in the comparison, which
    // a body of one repeated byte would hide.
    std::string body(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        body[i] = static_cast<char>(i & 0xFF);
    }
    return body;
}

} // namespace

TEST(HttpClientTest, UnreachablePortGivesErrorAndNoReply)
{
    // Has to outlive the request: while it holds the port, no other process can start listening
    // there and answer.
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
    // An HTTP error status is not a transport error here, so CURLE_OK alone does not tell a caller
    // that the server was content.
    EXPECT_EQ(CHttpClient().Get(server.baseUrl(false) + "anything", reply), CURLE_OK);
    EXPECT_EQ(reply, "<html><body><h1>500 Internal Server Error</h1></body></html>");
}

TEST(HttpClientTest, RedirectIsNotFollowed)
{
    fixtures::TempDir folder;
    const TestServer server(serverArguments("service", "none", folder.path()));
    ASSERT_NE(server.port(), 0);
    std::string reply;
    // The redirect's own short body comes back. A client that followed it would deliver the
    // target's answer in its place.
    EXPECT_EQ(CHttpClient().Get(server.baseUrl(false) + "redirect", reply), CURLE_OK);
    EXPECT_EQ(reply, "moved");
}

TEST(HttpClientTest, SlowServerTimesOutKeepingWhatArrived)
{
    fixtures::TempDir folder;
    const TestServer server(serverArguments("slow", "none", folder.path()));
    ASSERT_NE(server.port(), 0);
    std::string reply;
    // Unlike a body over the size limit, a timeout leaves the bytes that came in time in the
    // reply, so a non-empty reply is no sign of success.
    EXPECT_EQ(CHttpClient().Get(server.baseUrl(false), reply), CURLE_OPERATION_TIMEDOUT);
    EXPECT_EQ(reply, "partial");
}

TEST(HttpClientTest, SelfSignedCertificateIsRefused)
{
    fixtures::TempDir folder;
    const TestServer server(serverArguments("service", "self", folder.path()));
    ASSERT_NE(server.port(), 0);
    std::string reply;
    // The TLS handshake fails before the request goes out, so there is no body to deliver.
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
    // The default client meets the same server first, which shows that the success below comes
    // from the given authority file. The trusting client already exists here, so its authority
    // must not spread to other clients.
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

// The size is used twice: as decimal text in the request path, telling the server how much to
// send, and as the expected length. It is 64 bits wide because 10 GB does not fit in 32.
struct BodySizeCase
{
    const char* name;
    const char* mode; ///< "length" announces the size, "chunked" does not
    long long size;
    CURLcode result;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type.
void PrintTo(const BodySizeCase& c, std::ostream* os)
{
    *os << c.name;
}

class HttpClientBodySizeTest : public ::testing::TestWithParam<BodySizeCase>
{
};

TEST_P(HttpClientBodySizeTest, ReplyIsCappedWithoutReadingTheRest)
{
    const BodySizeCase& c = GetParam();
    fixtures::TempDir folder;
    const TestServer server(serverArguments(c.mode, "none", folder.path()));
    ASSERT_NE(server.port(), 0);

    std::string reply;
    // Receives the number of body bytes libcurl handed over, kept or not. With a cap of 65536 and
    // libcurl's usual CURL_MAX_WRITE_SIZE of 16384 the limit below is 81920, far from the
    // 209715200 bytes of the longest stream.
    std::size_t offered = 0;
    EXPECT_EQ(CHttpClient().Get(server.baseUrl(false) + std::to_string(c.size), reply, offered),
              c.result);

    // The callback stops at the cap: one more delivery of libcurl's at most, never the stream.
    EXPECT_LE(offered, CHttpClient::maxReplyBytes + CURL_MAX_WRITE_SIZE);
    // Sizes only: a failure message holding megabytes of body would bury the point.
    if (c.result == CURLE_OK) {
        EXPECT_TRUE(reply == bodyOfSize(static_cast<std::size_t>(c.size))) << reply.size();
    } else {
        // A body over the cap is refused as a whole; its first 65536 bytes are not handed out
        // either.
        EXPECT_EQ(reply.size(), 0u);
    }
}

// An announced length can be refused from the header, giving CURLE_FILESIZE_EXCEEDED. A chunked
// body has no such header, so it is stopped while arriving, giving CURLE_WRITE_ERROR. The pair
// 65536 and 65537 fixes the cap as inclusive for both ways.
INSTANTIATE_TEST_SUITE_P(
    Sizes, HttpClientBodySizeTest,
    ::testing::Values(
        BodySizeCase{"ChunkedStreamOf200MB", "chunked", 200LL << 20, CURLE_WRITE_ERROR},
        BodySizeCase{"AnnouncedLengthOf10GB", "length", 10LL << 30, CURLE_FILESIZE_EXCEEDED},
        BodySizeCase{"ChunkedExactlyAtCap", "chunked", 65536, CURLE_OK},
        BodySizeCase{"ChunkedOneByteOverCap", "chunked", 65537, CURLE_WRITE_ERROR},
        BodySizeCase{"AnnouncedExactlyAtCap", "length", 65536, CURLE_OK},
        BodySizeCase{"AnnouncedOneByteOverCap", "length", 65537, CURLE_FILESIZE_EXCEEDED}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HttpClientTest, RefusedReplyLeavesEarlierContentAlone)
{
    fixtures::TempDir folder;
    const TestServer server(serverArguments("chunked", "none", folder.path()));
    ASSERT_NE(server.port(), 0);
    // Starts non-empty, since an empty reply could not show whether a refusal leaves the string
    // alone or clears it.
    std::string reply = "kept";
    EXPECT_EQ(CHttpClient().Get(server.baseUrl(false) + "65537", reply), CURLE_WRITE_ERROR);
    EXPECT_EQ(reply, "kept");
}

struct RefusedAddressCase
{
    const char* name;
    const char* scheme; ///< put before "://"; empty: no scheme at all
    const char* host;   ///< each of these reaches the local server if connected to
    CURLcode result;
};

void PrintTo(const RefusedAddressCase& c, std::ostream* os)
{
    *os << c.name;
}

class HttpClientRefusedAddressTest : public ::testing::TestWithParam<RefusedAddressCase>
{
};

TEST_P(HttpClientRefusedAddressTest, NothingIsSent)
{
    const RefusedAddressCase& c = GetParam();
    fixtures::TempDir folder;
    const TestServer server(serverArguments("service", "none", folder.path()));
    ASSERT_NE(server.port(), 0);
    // An empty scheme drops the "://" too, leaving plain "host:port/path".
    const std::string prefix = *c.scheme ? std::string(c.scheme) + "://" : std::string();
    const std::string url =
        prefix + c.host + ":" + std::to_string(server.port()) + serviceRequestPath;

    std::string reply;
    // GoogleTest allows one capture of stderr at a time, so it is closed again right after the
    // request.
    testing::internal::CaptureStderr();
    EXPECT_EQ(CHttpClient().Get(url, reply), c.result);
    const std::string log = testing::internal::GetCapturedStderr();

    EXPECT_EQ(reply, "");
    EXPECT_NE(log.find("refused"), std::string::npos) << log;
    // The refused URL has the service path, so a request that got through would have changed this
    // verdict.
    EXPECT_EQ(lastVerdict(server), "none\n");
}

// Names are refused even when they resolve to loopback, and so are texts that merely begin with a
// loopback address: as the first labels of a longer name, or as the user name before "@", where
// the real host comes after it. The ftp case has an accepted host, so only its protocol can be the
// reason.
INSTANTIATE_TEST_SUITE_P(
    Addresses, HttpClientRefusedAddressTest,
    ::testing::Values(
        RefusedAddressCase{"NameOfLoopback", "http", "localhost", CURLE_UNSUPPORTED_PROTOCOL},
        RefusedAddressCase{"UpperCaseScheme", "HTTP", "LOCALHOST", CURLE_UNSUPPORTED_PROTOCOL},
        RefusedAddressCase{"NameStartingLikeAnAddress", "http", "127.0.0.1.localhost",
                           CURLE_UNSUPPORTED_PROTOCOL},
        RefusedAddressCase{"AddressAsUserName", "http", "127.0.0.1@localhost",
                           CURLE_UNSUPPORTED_PROTOCOL},
        RefusedAddressCase{"AnyAddress", "http", "0.0.0.0", CURLE_UNSUPPORTED_PROTOCOL},
        RefusedAddressCase{"MappedLoopback", "http", "[::ffff:127.0.0.1]",
                           CURLE_UNSUPPORTED_PROTOCOL},
        RefusedAddressCase{"OtherProtocol", "ftp", "127.0.0.1", CURLE_UNSUPPORTED_PROTOCOL},
        RefusedAddressCase{"NoScheme", "", "127.0.0.1", CURLE_URL_MALFORMAT}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HttpClientTest, PlainHttpReachesLoopbackAddresses)
{
    for (const std::string host : {"127.0.0.1", "127.5.6.7", "::1"}) {
        fixtures::TempDir folder;
        std::vector<std::string> arguments = serverArguments("service", "none", folder.path());
        arguments.insert(arguments.end(), {"--host", host});
        const TestServer server(arguments);
        ASSERT_NE(server.port(), 0) << host;
        // Built by hand because baseUrl knows one fixed address. An IPv6 address needs brackets,
        // or its colons would be confused with the one before the port.
        const std::string origin = "http://" +
                                   (host.find(':') != std::string::npos ? "[" + host + "]" : host) +
                                   ":" + std::to_string(server.port());

        std::string reply;
        EXPECT_EQ(CHttpClient().Get(origin + serviceRequestPath, reply), CURLE_OK) << host;
        std::string verdict;
        EXPECT_EQ(CHttpClient().Get(origin + "/verdict", verdict), CURLE_OK) << host;
        // The request has no signed parameters, so the server calls it bad. What counts is that it
        // arrived, as the verdict is no longer "none".
        EXPECT_EQ(verdict.substr(0, 4), "bad:") << host;
    }
}

TEST(HttpClientTest, FileAddressIsRefused)
{
    fixtures::TempDir folder;
    const std::string path = folder.path() + "secret";
    // The file really exists, so the refusal cannot be mistaken for a missing file. The temporary
    // stream is closed at the end of this statement, before the request.
    std::ofstream(path) << "secret";
    std::string reply;
    EXPECT_EQ(CHttpClient().Get("file://" + path, reply), CURLE_UNSUPPORTED_PROTOCOL);
    EXPECT_EQ(reply, "");
}
