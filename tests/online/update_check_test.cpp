#include "online/update_check.h"

#include "core/app_info.h"
#include "online/http_client.h"
#include "online/service_request.h"
#include "test_server.h"
#include "tests/support/fixtures.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// Given to the server on its command line and written to the configuration files, so signatures
// agree unless a test writes a different key.
const std::string signingKey = "Kq3vT8wZ1mN5pR7sX2yB";
const std::string machineId = "0123abcd-4567ef01-89abcdef-76543210";

// Lets a reply body travel as one path segment of the URL: quotes, braces, slashes and UTF-8 bytes
// become plain digits and letters, for example "{" becomes "7b".
std::string hexOf(const std::string& bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    // Must be unsigned: the byte 0xE4 as a signed char would be negative, and so would the index
    // from its shift. As it is, 0xE4 gives "e4".
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 0x0F];
    }
    return hex;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// A start-up state as InitSettings and LoadProductIdentity leave it, with earlier service data.
void resetAppInfo(const std::string& installConfigPath)
{
    AppInfoRecord& info = AppInfo();
    // Clears what an earlier test left, updateAvailable among it, before the known values go in.
    info = AppInfoRecord{};
    info.installConfigPath = installConfigPath;
    info.pid = "310";
    info.prover = "566";
    info.sid = "001";
    info.installFlag = "2";
    // The three values above joined: 310, 566 and 001. The middle one, prover, is what the
    // service's OlVersion is compared with.
    info.versionInfo = "310566001";
    info.machineId = machineId;
    // Neither this nor the account is empty, so a test can tell a field left alone from one that
    // was cleared. UNCHANGED expects exactly these two texts.
    info.updateNotes = "earlier notes";
    info.supportAccount = "999";
}

// The section of interest comes second, lines end in CRLF and the service entries have spaces
// around "=", so the program's reader has to cope with these forms. Without a caFile the entry is
// left out altogether, not written empty.
void writeServiceConfig(const std::string& path, const std::string& url, const std::string& key,
                        const std::string& caFile = {})
{
    std::ofstream out(path, std::ios::binary);
    out << "[App]\r\npid=310\r\n[Service]\r\nurl = " << url << "\r\nkey = " << key << "\r\n";
    if (!caFile.empty()) {
        out << "cafile = " << caFile << "\r\n";
    }
}

std::vector<std::string> serverArguments(const char* tls, const std::string& folder)
{
    return {"--mode", "service", "--tls",    tls,         "--dir",
            folder,   "--key",   signingKey, "--openssl", BRV_TEST_OPENSSL};
}

/// The server's account of the last service request: verdict, then the query text.
std::string lastVerdict(const TestServer& server, bool https, const std::string& caFile = {})
{
    std::string reply;
    // The client needs the same scheme and authority as the server, or nothing arrives. The result
    // code is dropped, and callers notice a failure by the text not matching.
    CHttpClient(caFile).Get(server.baseUrl(https) + "verdict", reply);
    return reply;
}

} // namespace

// The last three fields are the state expected after the check, not parts of the reply. The body
// is a std::string because one case builds it at run time.
struct ReplyCase
{
    const char* name;
    std::string body;
    int updateAvailable;
    const char* updateNotes;
    const char* supportAccount;
};

/// Names the case in test output instead of dumping its bytes.
void PrintTo(const ReplyCase& c, std::ostream* os)
{
    *os << c.name;
}

// Expectations of a reply that changes nothing.
#define UNCHANGED 0, "earlier notes", "999"

// One server process serves the whole suite, as the cases differ only in the URL they configure.
// The server remembers its last service request, so a case must make its own request before it
// reads the verdict.
class UpdateCheckReplyTest : public ::testing::TestWithParam<ReplyCase>
{
protected:
    static void SetUpTestSuite()
    {
        s_folder = std::make_unique<fixtures::TempDir>();
        s_server = std::make_unique<TestServer>(serverArguments("none", s_folder->path()));
    }
    static void TearDownTestSuite()
    {
        // The server goes before the folder it was given. Being static, both would otherwise last
        // until the program ends.
        s_server.reset();
        s_folder.reset();
    }

    static std::unique_ptr<fixtures::TempDir> s_folder;
    static std::unique_ptr<TestServer> s_server;
};

std::unique_ptr<fixtures::TempDir> UpdateCheckReplyTest::s_folder;
std::unique_ptr<TestServer> UpdateCheckReplyTest::s_server;

TEST_P(UpdateCheckReplyTest, FillsUpdateStateFromSignedRequest)
{
    // SetUpTestSuite does not check the start, so each case does.
    ASSERT_NE(s_server->port(), 0);
    const ReplyCase& c = GetParam();
    const std::string config = s_folder->path() + "config.ini";
    writeServiceConfig(config, s_server->baseUrl(false) + "reply/" + hexOf(c.body) + "/",
                       signingKey);
    resetAppInfo(config);

    CheckForUpdate();

    // A reply is taken whole or not at all. In the MemoArray case the version 570 is newer, yet
    // the wrongly typed memo keeps it from being reported; in VersionObject a good memo is dropped
    // because of the bad version. Values must therefore be checked before the first one is stored.
    EXPECT_EQ(AppInfo().updateAvailable, c.updateAvailable);
    EXPECT_EQ(AppInfo().updateNotes, c.updateNotes);
    EXPECT_EQ(AppInfo().supportAccount, c.supportAccount);

    const std::string verdict = lastVerdict(*s_server, false);
    // The match spans the whole text, so a parameter that is added, missing or moved fails it. The
    // nonce differs from run to run and the signature with it, so only their form is compared
    // here; the leading "ok" is the server's word that the signature was right. The machine id has
    // only hexadecimal digits and hyphens, which stand for themselves in the pattern.
    EXPECT_TRUE(std::regex_match(
        verdict, std::regex("ok\ninstall=2&m_id=" + machineId +
                            "&version_information=310566001&nonce_str=[A-Za-z0-9]{32}"
                            "&sign=[0-9A-F]{32}")))
        << verdict;
    // The key takes part in the signature but must not itself be sent.
    EXPECT_EQ(verdict.find(signingKey), std::string::npos);
}

// Versions are compared as text with "566": "570" is newer, "1000" is older because "1" sorts
// before "5", and "5660" is newer because it is longer with the same start. A comma in the memo
// becomes two spaces and a line break. LoadUrl is split at ";" and the last "qq" entry wins, its
// value running to the end of the piece, so "::qq:2:3" gives "2:3". A bare "qq" empties the
// account, while a list without "qq" leaves it alone.
INSTANTIATE_TEST_SUITE_P(
    Replies, UpdateCheckReplyTest,
    ::testing::Values(
        ReplyCase{"NewerVersionWithTextErrno",
                  R"({"errno":"1000","res":{"OlVersion":"570","UpdateMemo":"fixes,speed",)"
                  R"("LoadUrl":"qq:12345;x:1"}})",
                  1, "fixes  \nspeed", "12345"},
        ReplyCase{"NumbersForErrnoAndVersion",
                  R"({"errno":1000,"errmsg":"","res":{"OlVersion":570,"UpdateMemo":"a",)"
                  R"("LoadUrl":"qq:1"}})",
                  1, "a", "1"},
        ReplyCase{"SameVersion", R"({"errno":"1000","res":{"OlVersion":"566"}})", UNCHANGED},
        ReplyCase{"ByteWiseOlder", R"({"errno":"1000","res":{"OlVersion":"1000"}})", UNCHANGED},
        ReplyCase{"LongerTextIsNewer", R"({"errno":"1000","res":{"OlVersion":"5660"}})", 1,
                  "earlier notes", "999"},
        ReplyCase{"EmptyMemoKeepsNotes",
                  R"({"errno":"1000","res":{"OlVersion":"570","UpdateMemo":""}})", 1,
                  "earlier notes", "999"},
        ReplyCase{"Utf8Memo", R"({"errno":"1000","res":{"UpdateMemo":"修复,提速,"}})", 0,
                  "修复  \n提速  \n", "999"},
        ReplyCase{"SuccessWithoutResult", R"({"errno":"1000"})", UNCHANGED},
        ReplyCase{"AccountLowerCased", R"({"errno":"1000","res":{"LoadUrl":"QQ:AbC"}})", 0,
                  "earlier notes", "abc"},
        ReplyCase{"AccountKeyWithoutValue", R"({"errno":"1000","res":{"LoadUrl":"qq"}})", 0,
                  "earlier notes", ""},
        ReplyCase{"AccountAmongEmptyPieces", R"({"errno":"1000","res":{"LoadUrl":";;qq:7;;"}})", 0,
                  "earlier notes", "7"},
        ReplyCase{"LaterAccountWins", R"({"errno":"1000","res":{"LoadUrl":"qq:1;::qq:2:3;wx:5"}})",
                  0, "earlier notes", "2:3"},
        ReplyCase{"NoAccountInList", R"({"errno":"1000","res":{"LoadUrl":"wx:5;qqq:6"}})", 0,
                  "earlier notes", "999"},
        ReplyCase{"ErrnoFailure",
                  R"({"errno":"1001","errmsg":"x","res":{"OlVersion":"570","UpdateMemo":"m",)"
                  R"("LoadUrl":"qq:1"}})",
                  UNCHANGED},
        ReplyCase{"ErrnoNumberFailure", R"({"errno":1001,"res":{"OlVersion":"570"}})", UNCHANGED},
        ReplyCase{"ErrnoMissing", R"({"res":{"OlVersion":"570","LoadUrl":"qq:1"}})", UNCHANGED},
        ReplyCase{"NotJson", "<html><body>Bad gateway</body></html>", UNCHANGED},
        ReplyCase{"EmptyReply", "", UNCHANGED},
        ReplyCase{"TopLevelArray", R"([{"errno":"1000","res":{"OlVersion":"570"}}])", UNCHANGED},
        ReplyCase{"TopLevelText", R"("1000")", UNCHANGED},
        ReplyCase{"ErrnoArray", R"({"errno":["1000"],"res":{"OlVersion":"570"}})", UNCHANGED},
        ReplyCase{"ErrnoObject", R"({"errno":{"a":1},"res":{"OlVersion":"570"}})", UNCHANGED},
        ReplyCase{"ErrnoBoolean", R"({"errno":true,"res":{"OlVersion":"570"}})", UNCHANGED},
        ReplyCase{"ResultArray", R"({"errno":"1000","res":["570"]})", UNCHANGED},
        ReplyCase{"ResultText", R"({"errno":"1000","res":"570"})", UNCHANGED},
        ReplyCase{"VersionObject",
                  R"({"errno":"1000","res":{"OlVersion":{"v":"570"},"UpdateMemo":"m"}})",
                  UNCHANGED},
        ReplyCase{"MemoArray",
                  R"({"errno":"1000","res":{"OlVersion":"570","UpdateMemo":["a","b"]}})",
                  UNCHANGED},
        ReplyCase{"LoadUrlObject",
                  R"({"errno":"1000","res":{"OlVersion":"570","LoadUrl":{"qq":"1"}}})", UNCHANGED},
        ReplyCase{"DeepNesting", std::string(5000, '['), UNCHANGED}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UpdateCheckTest, HttpsServiceWithConfiguredAuthority)
{
    fixtures::TempDir folder;
    const TestServer server(serverArguments("ca", folder.path()));
    ASSERT_NE(server.port(), 0);
    const std::string config = folder.path() + "config.ini";
    const std::string body = R"({"errno":"1000","res":{"OlVersion":"570","LoadUrl":"qq:42"}})";
    // The authority file named here is what makes the server acceptable; the verdict below has to
    // be fetched with the same file.
    writeServiceConfig(config, server.baseUrl(true) + "reply/" + hexOf(body) + "/", signingKey,
                       folder.path() + "ca.crt");
    resetAppInfo(config);

    CheckForUpdate();

    EXPECT_EQ(AppInfo().updateAvailable, 1);
    EXPECT_EQ(AppInfo().supportAccount, "42");
    EXPECT_EQ(lastVerdict(server, true, folder.path() + "ca.crt").substr(0, 3), "ok\n");
}

TEST(UpdateCheckTest, UntrustedHttpsServiceChangesNothing)
{
    fixtures::TempDir folder;
    const TestServer server(serverArguments("self", folder.path()));
    ASSERT_NE(server.port(), 0);
    const std::string config = folder.path() + "config.ini";
    const std::string body = R"({"errno":"1000","res":{"OlVersion":"570","LoadUrl":"qq:42"}})";
    // No authority is configured. The offered reply would set the update flag and the account 42,
    // so an unchanged record shows that the reply was not used.
    writeServiceConfig(config, server.baseUrl(true) + "reply/" + hexOf(body) + "/", signingKey);
    resetAppInfo(config);

    CheckForUpdate();

    EXPECT_EQ(AppInfo().updateAvailable, 0);
    EXPECT_EQ(AppInfo().supportAccount, "999");
}

TEST(UpdateCheckTest, WrongKeyIsRejectedByTheService)
{
    fixtures::TempDir folder;
    const TestServer server(serverArguments("none", folder.path()));
    ASSERT_NE(server.port(), 0);
    const std::string config = folder.path() + "config.ini";
    const std::string body = R"({"errno":"1000","res":{"OlVersion":"570"}})";
    // Differs from the server's key in its first character only. The URL still offers the newer
    // version 570, yet no update may be reported.
    writeServiceConfig(config, server.baseUrl(false) + "reply/" + hexOf(body) + "/",
                       "Xq3vT8wZ1mN5pR7sX2yB");
    resetAppInfo(config);

    CheckForUpdate();

    EXPECT_EQ(AppInfo().updateAvailable, 0);
    // Fifteen characters are just the first line, "bad: signature" and its line break; the query
    // text follows it.
    EXPECT_EQ(lastVerdict(server, false).substr(0, 15), "bad: signature\n");
}

TEST(UpdateCheckTest, PlainHttpToANamedHostSendsNothing)
{
    fixtures::TempDir folder;
    const TestServer server(serverArguments("none", folder.path()));
    ASSERT_NE(server.port(), 0);
    const std::string config = folder.path() + "config.ini";
    const std::string body = R"({"errno":"1000","res":{"OlVersion":"570","LoadUrl":"qq:42"}})";
    // "localhost" reaches the server, but it is a name, not a loopback address.
    writeServiceConfig(
        config, "http://localhost:" + std::to_string(server.port()) + "/reply/" + hexOf(body) + "/",
        signingKey);
    resetAppInfo(config);

    // Only the check itself is captured, so the log searched below holds nothing from the verdict
    // request.
    testing::internal::CaptureStderr();
    CheckForUpdate();
    const std::string log = testing::internal::GetCapturedStderr();

    EXPECT_EQ(AppInfo().updateAvailable, 0);
    EXPECT_EQ(AppInfo().supportAccount, "999");
    // Read through the numeric loopback address, which plain HTTP is allowed to reach.
    EXPECT_EQ(lastVerdict(server, false), "none\n");
    // The host is followed directly by "refused", so a port or path printed in between would fail
    // this search. The next check keeps the signing key out of the log.
    EXPECT_NE(log.find("http://localhost refused"), std::string::npos) << log;
    EXPECT_EQ(log.find(signingKey), std::string::npos) << log;
}

TEST(UpdateCheckTest, NoServiceAddressMeansNoRequest)
{
    fixtures::TempDir folder;
    const TestServer server(serverArguments("none", folder.path()));
    ASSERT_NE(server.port(), 0);
    const std::string config = folder.path() + "config.ini";
    // The key is present, so the empty address alone must hold the request back.
    writeServiceConfig(config, "", signingKey);
    resetAppInfo(config);

    CheckForUpdate();

    EXPECT_EQ(lastVerdict(server, false), "none\n");
    EXPECT_EQ(AppInfo().updateNotes, "earlier notes");

    // Nor without any installation file.
    resetAppInfo(folder.path() + "missing.ini");
    CheckForUpdate();
    EXPECT_EQ(lastVerdict(server, false), "none\n");
}

TEST(ServiceRequestTest, SignatureCoversEveryParameterAndTheKey)
{
    // A fixed nonce makes the signature repeatable; with a fresh one the comparisons below would
    // differ for that reason alone.
    const UpdateRequest base{"2", machineId, "310566001", "Ab3Ab3Ab3Ab3Ab3Ab3Ab3Ab3Ab3Ab3Ab"};
    const std::string sign = signUpdateRequest(base, signingKey);
    EXPECT_TRUE(std::regex_match(sign, std::regex("[0-9A-F]{32}")));
    EXPECT_EQ(signUpdateRequest(base, signingKey), sign);

    // Each copy differs from the base in a single field, two of them by one character. A field
    // left out of the signature would give its copy the same signature as the base.
    std::vector<UpdateRequest> changed(4, base);
    changed[0].installFlag = "1";
    changed[1].machineId[0] = '1';
    changed[2].versionInfo = "310567001";
    changed[3].nonce[0] = 'B';
    for (const UpdateRequest& request : changed) {
        EXPECT_NE(signUpdateRequest(request, signingKey), sign);
    }
    // Only the last character of the key differs, so a signature made from a shortened key would
    // be noticed.
    EXPECT_NE(signUpdateRequest(base, "Kq3vT8wZ1mN5pR7sX2yC"), sign);
    EXPECT_EQ(updateRequestUrl("https://h/", base, sign).find(signingKey), std::string::npos);
}

TEST(ServiceRequestTest, NonceIsThirtyTwoLettersAndDigits)
{
    // Letters and digits need no escaping in a query string, so the nonce can be signed and sent
    // in the same form.
    EXPECT_TRUE(std::regex_match(MakeNonce(), std::regex("[A-Za-z0-9]{32}")));
}

/// Waits for a file the detached stand-in updater writes; false when it never came.
bool waitForFile(const std::string& path)
{
    // A steady clock keeps the limit of 30 seconds correct even if the system time is changed
    // meanwhile.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!std::filesystem::exists(path) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Looks once more, so a file that appeared during the last sleep still counts.
    return std::filesystem::exists(path);
}

TEST(UpdaterLaunchTest, StartsUpdaterBesideExecutableWithTwoArguments)
{
    fixtures::TempDir folder;
    const std::string record = folder.path() + "arguments";
    // Has to be set before the launch, because the updater learns from its inherited environment
    // where to write.
    setenv("BRV_UPDATER_RECORD", record.c_str(), 1);
    AppInfo().prover = "566";
    // Shell syntax in a value stays plain text: no shell ever parses the arguments.
    AppInfo().versionInfo = "310566001 ; touch '" + folder.path() + "injected' $(true)";

    EXPECT_TRUE(LaunchUpdater());

    EXPECT_TRUE(waitForFile(record));
    // The first line is the number of arguments. The version text contains spaces, so splitting it
    // anywhere would raise the count above 2 and spread the text over more lines.
    EXPECT_EQ(readFile(record), "2\n566\n" + AppInfo().versionInfo + "\n");
    // Checked after the updater has written its record; a shell given the text would have run the
    // touch command and created this file.
    EXPECT_FALSE(std::filesystem::exists(folder.path() + "injected"));
}

// An unset variable and an empty one are separate cases, which is why the user's value is optional
// and not just a string.
struct TunablesCase
{
    const char* name;
    std::optional<std::string> user; ///< the user's GLIBC_TUNABLES, none when unset
    bool restarts;
};

void PrintTo(const TunablesCase& c, std::ostream* os)
{
    *os << (c.user ? "GLIBC_TUNABLES=" + *c.user : "GLIBC_TUNABLES unset");
}

class UpdaterEnvironmentTest : public testing::TestWithParam<TunablesCase>
{
};

/// Runs `program` with exactly `environment`, its standard output going to `outputPath`; its
/// exit code, or -1 when it did not exit normally.
int runWithEnvironment(const std::string& program, std::vector<std::string> environment,
                       const std::string& outputPath)
{
    // The pointers refer to the strings of the by-value parameter, which is not changed afterwards
    // and lives until the child has been waited for.
    std::vector<char*> envp;
    for (std::string& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    std::string name = program;
    char* argv[] = {name.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = 0;
    // posix_spawn takes the path as given and does not search PATH. The child gets only this
    // environment, nothing else from the test process.
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // Waits for the program itself, not for an updater it started, so the caller still has to wait
    // for the updater's file.
    if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

// The huge-page restart changes GLIBC_TUNABLES only for the C library's start: a program started
// afterwards (here the updater) sees the user's own value, or none.
TEST_P(UpdaterEnvironmentTest, UpdaterSeesTheUsersOwnTunables)
{
    const TunablesCase& c = GetParam();
    fixtures::TempDir folder;
    const std::string record = folder.path() + "arguments";
    std::vector<std::string> environment;
    // Leaves out the test process's own values of the two variables: the launch test above sets
    // one of them in this process, and a second entry of the same name could hide the one added
    // below. The "=" in the compared text keeps variables with longer names.
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (text.rfind("GLIBC_TUNABLES=", 0) != 0 && text.rfind("BRV_UPDATER_RECORD=", 0) != 0) {
            environment.push_back(text);
        }
    }
    environment.push_back("BRV_UPDATER_RECORD=" + record);
    if (c.user) {
        environment.push_back("GLIBC_TUNABLES=" + *c.user);
    }

    // Stops here on failure, since without a started updater no record would come and the wait
    // below would run its full time.
    ASSERT_EQ(runWithEnvironment(BRV_RESTART_THEN_UPDATE, environment, folder.path() + "output"),
              0);
    EXPECT_EQ(readFile(folder.path() + "output"), c.restarts ? "restarted\n" : "not restarted\n");
    ASSERT_TRUE(waitForFile(record));
    // The "set:" mark separates an empty value from an unset variable. For the two settings joined
    // by ":" the record must show both in their order, with no huge-page setting added.
    EXPECT_EQ(readFile(record + ".tunables"), c.user ? "set:" + *c.user + "\n" : "unset\n");
}

// Other malloc settings do not prevent the restart and must come through it unchanged. Only a
// user's own hugetlb entry, even with the value 0, makes the program carry on without restarting.
INSTANTIATE_TEST_SUITE_P(
    Users, UpdaterEnvironmentTest,
    testing::Values(TunablesCase{"unset", std::nullopt, true}, TunablesCase{"empty", "", true},
                    TunablesCase{"tcacheCount", "glibc.malloc.tcache_count=5", true},
                    TunablesCase{"twoSettings",
                                 "glibc.malloc.tcache_count=5:glibc.malloc.arena_max=2", true},
                    // The user's own choice of huge pages stands, and needs no restart.
                    TunablesCase{"ownHugePages", "glibc.malloc.hugetlb=0", false}),
    [](const testing::TestParamInfo<TunablesCase>& info) { return std::string(info.param.name); });
