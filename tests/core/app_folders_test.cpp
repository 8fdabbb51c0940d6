#include "core/app_folders.h"

#include "tests/support/fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace fs = std::filesystem;

namespace {

// Sets an environment variable for one test and restores it afterwards.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name)) {
            m_old = old;
        }
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedEnv() { m_old ? ::setenv(m_name, m_old->c_str(), 1) : ::unsetenv(m_name); }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST(AppFoldersTest, FoldersFollowXdgDataHome)
{
    fixtures::TempDir dir;
    ScopedEnv xdg("XDG_DATA_HOME", (dir.path() + "share").c_str());
    EXPECT_EQ(GetUserDataFolder(), dir.path() + "share/BrvPicCompressor/");
    EXPECT_EQ(GetThumbFolder(), dir.path() + "share/BrvPicCompressor/thumb/");
    EXPECT_EQ(GetZipFolder(), dir.path() + "share/BrvPicCompressor/zip/");
}

TEST(AppFoldersTest, UnsetOrRelativeXdgFallsBackToHome)
{
    fixtures::TempDir dir;
    ScopedEnv home("HOME", (dir.path() + "me").c_str());
    {
        ScopedEnv xdg("XDG_DATA_HOME", nullptr);
        EXPECT_EQ(GetUserDataFolder(), dir.path() + "me/.local/share/BrvPicCompressor/");
    }
    ScopedEnv xdg("XDG_DATA_HOME", "relative/share");
    EXPECT_EQ(GetUserDataFolder(), dir.path() + "me/.local/share/BrvPicCompressor/");
}

TEST(AppFoldersTest, EnsureCreatesMissingFoldersAndKeepsExistingOnes)
{
    fixtures::TempDir dir;
    ScopedEnv xdg("XDG_DATA_HOME", (dir.path() + "fresh/share").c_str());
    EnsureAppFolders();
    EXPECT_TRUE(fs::is_directory(GetThumbFolder()));
    EXPECT_TRUE(fs::is_directory(GetZipFolder()));

    fixtures::writeBytes(GetZipFolder() + "keep.jpg", "data");
    EnsureAppFolders();
    EXPECT_EQ(fixtures::readBytes(GetZipFolder() + "keep.jpg"), "data");
    EXPECT_EQ(fixtures::entryCount(GetUserDataFolder()), 2u);
}

TEST(AppFoldersTest, WorkingDirectoryBecomesTheExecutablesFolder)
{
    const std::string exe = fs::read_symlink("/proc/self/exe").string();
    EXPECT_EQ(GetAppFolder(), exe.substr(0, exe.rfind('/')));

    fixtures::TempDir dir;
    fs::current_path(dir.path());
    SetWorkingDirToAppFolder();
    EXPECT_EQ(fs::current_path(), fs::path(GetAppFolder()));
}

} // namespace
