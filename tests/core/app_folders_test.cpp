/*
 * Checks where the application keeps its data and scratch files, how those folders are created and
 * emptied, and how the working directory is set. The tests on data folders first point
 * XDG_DATA_HOME or HOME into a temporary directory of their own, so the user's real folders stay
 * out of reach. The variable has to be set before the first folder call, since the paths are
 * expected to follow its current value. The lease test then passes the scratch folders from one
 * holder to the next to show when leftovers may go.
 */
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
    // Asks whether a value was saved, not whether it is empty: a variable that held "" gets ""
    // back, and one that was absent is removed again.
    ~ScopedEnv() { m_old ? ::setenv(m_name, m_old->c_str(), 1) : ::unsetenv(m_name); }

private:
    // A bare pointer, so the name must outlive the object, as a literal does. The value may be a
    // temporary, because setenv copies it.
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
    // The two entries are thumb and zip; the second call adds nothing beside them.
    EXPECT_EQ(fixtures::entryCount(GetUserDataFolder()), 2u);
}

// Leaves in both scratch folders what a killed instance would: files, a hidden temporary, a
// folder, and a link to a file of the user's.
void leaveScratchFiles(const std::string& usersFile)
{
    fixtures::writeBytes(GetZipFolder() + "3.png", "working copy");
    fixtures::writeBytes(GetZipFolder() + ".tmp-out.jpg", "");
    fs::create_directories(GetZipFolder() + "sub");
    fixtures::writeBytes(GetZipFolder() + "sub/x.jpg", "x");
    fs::create_symlink(usersFile, GetZipFolder() + "link.jpg");
    fixtures::writeBytes(GetThumbFolder() + "12.jpg", "preview");
}

TEST(AppFoldersTest, LeftoversAreRemovedOnlyByAnInstanceThatRunsAlone)
{
    fixtures::TempDir dir;
    ScopedEnv xdg("XDG_DATA_HOME", (dir.path() + "share").c_str());
    EnsureAppFolders();
    const std::string usersFile = dir.path() + "mine.jpg";
    fixtures::writeBytes(usersFile, "the user's");
    fixtures::writeBytes(GetUserDataFolder() + "config.ini", "[Output]\n");
    leaveScratchFiles(usersFile);

    // Held in an optional so that reset() can end this lease in mid-test, as when an instance
    // exits.
    std::optional<ScratchFoldersLease> running(std::in_place);
    EXPECT_TRUE(running->cleaned());
    EXPECT_EQ(fixtures::entryCount(GetZipFolder()), 0u);
    EXPECT_EQ(fixtures::entryCount(GetThumbFolder()), 0u);
    EXPECT_EQ(fixtures::readBytes(usersFile), "the user's");
    EXPECT_EQ(fixtures::readBytes(GetUserDataFolder() + "config.ini"), "[Output]\n");

    // The files of an instance still running stay, whoever starts beside it.
    leaveScratchFiles(usersFile);
    {
        const ScratchFoldersLease beside;
        EXPECT_FALSE(beside.cleaned());
    }
    // 3.png, .tmp-out.jpg, sub and link.jpg make four. Only direct entries count, so sub/x.jpg is
    // not a fifth.
    EXPECT_EQ(fixtures::entryCount(GetZipFolder()), 4u);
    EXPECT_EQ(fixtures::entryCount(GetThumbFolder()), 1u);

    // Once it has gone, they are leftovers.
    running.reset();
    const ScratchFoldersLease next;
    EXPECT_TRUE(next.cleaned());
    EXPECT_EQ(fixtures::entryCount(GetZipFolder()), 0u);
    EXPECT_EQ(fixtures::entryCount(GetThumbFolder()), 0u);
    EXPECT_EQ(fixtures::readBytes(usersFile), "the user's");
}

TEST(AppFoldersTest, WorkingDirectoryBecomesTheExecutablesFolder)
{
    const std::string exe = fs::read_symlink("/proc/self/exe").string();
    EXPECT_EQ(GetAppFolder(), exe.substr(0, exe.rfind('/')));

    fixtures::TempDir dir;
    // Moves elsewhere first, so the check cannot pass merely because the test was started in that
    // folder.
    fs::current_path(dir.path());
    SetWorkingDirToAppFolder();
    EXPECT_EQ(fs::current_path(), fs::path(GetAppFolder()));
}

} // namespace
