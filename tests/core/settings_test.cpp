/*
 * Runs InitSettings and LoadProductIdentity against a throwaway home folder and checks what they
 * leave in the shared AppInfo record and on disk. SetUp redirects the environment and clears the
 * record first, because both outlive a single test. Tests that need an installation file create it
 * before InitSettings, which reads it; LoadProductIdentity follows and completes the version text.
 * The string table is checked separately, without that fixture.
 */
#include "core/settings.h"

#include "core/app_folders.h"
#include "core/app_info.h"
#include "resources/string_table.h"
#include "tests/support/fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

namespace {

// Binary mode keeps \r\n visible to the comparison. A file that can't be opened reads as an empty
// string.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// The installation file beside the test executable, removed again afterwards.
class InstallConfig
{
public:
    explicit InstallConfig(const std::string& content) : m_path(GetAppFolder() + "/config.ini")
    {
        // The temporary stream closes at the end of this statement, so the content is on disk
        // before InitSettings looks for it.
        std::ofstream(m_path, std::ios::binary) << content;
    }
    ~InstallConfig() { std::filesystem::remove(m_path); }
    // A copy would remove the same file a second time, perhaps while the other object still needs
    // it.
    InstallConfig(const InstallConfig&) = delete;
    InstallConfig& operator=(const InstallConfig&) = delete;

private:
    std::string m_path;
};

} // namespace

class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Must happen before InitSettings, which derives the user file's path from the
        // environment; the final 1 replaces values already set.
        setenv("HOME", m_home.path().c_str(), 1);
        setenv("XDG_DATA_HOME", (m_home.path() + "data").c_str(), 1);
        AppInfo() = AppInfoRecord{};
        // This test owns the installation file of its folder; a leftover would skew it.
        ASSERT_FALSE(std::filesystem::exists(GetAppFolder() + "/config.ini"));
    }

    fixtures::TempDir m_home;
};

TEST_F(SettingsTest, FirstStartThenSecondStart)
{
    InitSettings();
    const AppInfoRecord& info = AppInfo();
    const std::string userFile = m_home.path() + "data/BrvPicCompressor/config.ini";
    EXPECT_EQ(info.userConfigPath, userFile);
    EXPECT_EQ(info.installConfigPath, GetAppFolder() + "/config.ini");
    EXPECT_EQ(info.installFlag, "2");
    EXPECT_EQ(readFile(userFile), "[App]\r\nfsi = 1\r\n");
    EXPECT_EQ(info.pid, "310");
    EXPECT_EQ(info.sid, "001");
    EXPECT_EQ(info.updateAvailable, 0);
    EXPECT_TRUE(std::regex_match(info.machineId, std::regex("[0-9a-f]{8}(-[0-9a-f]{8}){3}")))
        << info.machineId;
    EXPECT_TRUE(std::filesystem::is_directory(GetThumbFolder()));
    EXPECT_TRUE(std::filesystem::is_directory(GetZipFolder()));

    // A copy is needed: info refers to the shared record, which the next InitSettings fills again,
    // so comparing through it would compare the value with itself.
    const std::string firstMachineId = info.machineId;
    InitSettings();
    EXPECT_EQ(AppInfo().installFlag, "1");
    EXPECT_EQ(readFile(userFile), "[App]\r\nfsi = 1\r\n");
    EXPECT_EQ(AppInfo().machineId, firstMachineId);
}

TEST_F(SettingsTest, ProductIdentityFromStringTableAndDefaults)
{
    InitSettings();
    ASSERT_TRUE(LoadProductIdentity());
    EXPECT_EQ(AppInfo().prover, "566");
    // pid, prover and sid joined in that order: 310, 566, 001.
    EXPECT_EQ(AppInfo().versionInfo, "310566001");
}

TEST_F(SettingsTest, IdentifiersFromInstallationFile)
{
    // Spaces inside a value are dropped and leading zeros stay, so "0 4 2" becomes "042"; both
    // identifiers are text, not numbers.
    const InstallConfig install("[App]\r\npid=123\r\nsid = 0 4 2\r\n");
    InitSettings();
    ASSERT_TRUE(LoadProductIdentity());
    EXPECT_EQ(AppInfo().pid, "123");
    EXPECT_EQ(AppInfo().sid, "042");
    EXPECT_EQ(AppInfo().versionInfo, "123566042");
}

TEST_F(SettingsTest, EmptyIdentifiersFallBackToDefaults)
{
    const InstallConfig install("[App]\npid=\nsid=\n");
    InitSettings();
    EXPECT_EQ(AppInfo().pid, "310");
    EXPECT_EQ(AppInfo().sid, "001");
}

TEST_F(SettingsTest, UnwritableUserFileCountsAsLaterStart)
{
    // A folder where the file should be: nothing can read or write it.
    std::filesystem::create_directories(m_home.path() + "data/BrvPicCompressor/config.ini");
    InitSettings();
    // A missing user file gives "2" on the first start, but one that can't be written gives "1".
    EXPECT_EQ(AppInfo().installFlag, "1");
}

TEST(StringTableTest, HoldsTheNamedStrings)
{
    EXPECT_EQ(uiString("title"), "Brivel图片压缩软件 v5.6.6");
    EXPECT_EQ(uiString("version"), "5.6.6");
    EXPECT_EQ(uiString("prover"), "566");
    EXPECT_EQ(uiString("configName"), "config.ini");
    // No tutorial page out of the box: the built-in user guide stands in.
    EXPECT_EQ(uiString("courseUrl"), "");
    EXPECT_EQ(uiString("webUrl").rfind("https://", 0), 0u);
    // Unknown names give an empty string, the same result as courseUrl, so callers can't tell the
    // two apart. Lookup is case-sensitive.
    EXPECT_EQ(uiString("nosuchname"), "");
    EXPECT_EQ(uiString("Title"), "");
}
