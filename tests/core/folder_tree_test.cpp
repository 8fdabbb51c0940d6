/*
 * Checks the natural ordering of names and the folder walk that reports entries in that order. The
 * ordering is tested in pairs, each compared both ways. For the walk, a visitor turns the
 * callbacks into lines of text relative to a temporary root, so a single vector comparison covers
 * order, nesting and kinds together. The visit object passed beside it remembers the folders
 * already entered, which ends link loops and carries over from one walk to the next. Further tests
 * cover folders that are locked, too deep or gone.
 */
#include "core/folder_tree.h"

#include "tests/support/fixtures.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct OrderCase
{
    const char* before;
    const char* after;
};

// GoogleTest finds this overload by the argument's type and prints the pair of names when a case
// fails, in place of the struct's raw bytes.
void PrintTo(const OrderCase& c, std::ostream* os)
{
    *os << c.before << " < " << c.after;
}

class NaturalOrderTest : public testing::TestWithParam<OrderCase>
{
};

TEST_P(NaturalOrderTest, ComesFirst)
{
    const OrderCase& c = GetParam();
    EXPECT_TRUE(naturalNameLess(c.before, c.after));
    // The reverse must be false as well; a comparison that held both ways would break sorting.
    EXPECT_FALSE(naturalNameLess(c.after, c.before));
}

// Letters compare without case first, so a.jpg precedes B.jpg although the byte 'B' is smaller
// than 'a'. Digit runs compare by value, 2 before 10, and the two longest runs exceed 64 bits, so
// parsing them into an integer would not do. 007 and 7 are equal by value, and there the byte '0'
// comes before '7'.
INSTANTIATE_TEST_SUITE_P(
    Names, NaturalOrderTest,
    testing::Values(OrderCase{"img2.jpg", "img10.jpg"}, OrderCase{"img9.jpg", "img10.jpg"},
                    OrderCase{"a.jpg", "B.jpg"}, OrderCase{"b.jpg", "C.jpg"},
                    OrderCase{"IMG_1.jpg", "img_2.jpg"}, OrderCase{"x1y2", "x1y10"},
                    OrderCase{"photo.jpg", "photo1.jpg"},
                    OrderCase{"99999999999999999999999.jpg", "100000000000000000000000.jpg"},
                    // Equal by value and case, the bytes decide, so no two names tie.
                    OrderCase{"IMG.jpg", "img.jpg"}, OrderCase{"007.jpg", "7.jpg"},
                    // UTF-8 names after ASCII ones, by their bytes.
                    OrderCase{"z.jpg", "照片.jpg"}));

// Records what a walk reports, one line an event, paths below the walked root.
class Recorder final : public FolderTreeVisitor
{
public:
    explicit Recorder(std::string root) : m_root(std::move(root)) {}

    std::vector<std::string> events;

    void enterFolder(const fs::path& folder) override { events.push_back("enter " + at(folder)); }
    void leaveFolder(const fs::path& folder) override { events.push_back("leave " + at(folder)); }
    void entry(const fs::path& path, FileKind kind) override
    {
        // Indexed by the enumerator's value, so the names must stay in the order in which FileKind
        // declares its kinds.
        static const char* const kinds[] = {"missing", "file", "folder", "other"};
        events.push_back(std::string(kinds[static_cast<int>(kind)]) + " " + at(path));
    }
    void folderUnreadable(const fs::path& folder, const std::string& reason) override
    {
        // Keeps only the first 22 characters, exactly the length of "cannot read the folder", so
        // that expected events need not spell out what follows. The full text goes into reasons.
        events.push_back("unreadable " + at(folder) + ": " + reason.substr(0, 22));
        reasons.push_back(reason);
    }

    std::vector<std::string> reasons;

private:
    std::string at(const fs::path& path) const
    {
        const std::string text = path.string();
        // rfind with position 0 matches only at the start, which makes it a prefix test. A path
        // that does not begin with the root is marked, so a walk reporting a link's target instead
        // of the link's own path would show up in the events.
        return text.rfind(m_root, 0) == 0 ? text.substr(m_root.size()) : "OUTSIDE " + text;
    }
    std::string m_root;
};

class FolderTreeTest : public testing::Test
{
protected:
    fixtures::TempDir m_dir;
    std::string at(const std::string& name) const { return m_dir.path() + name; }
    void touch(const std::string& name) const { fixtures::writeBytes(at(name), "x"); }
};

TEST_F(FolderTreeTest, WalksEachFolderOnceInNaturalOrderLeavingOutHiddenEntries)
{
    // A second temporary directory, reachable from the walked tree only through top/link.
    fixtures::TempDir outside;
    fixtures::writeBytes(outside.path() + "linked.jpg", "x");
    fs::create_directories(at("top/b sub/deeper"));
    fs::create_directories(at("top/.hidden folder"));
    touch("top/img10.jpg");
    touch("top/img2.jpg");
    touch("top/A.png");
    touch("top/.hidden.jpg");
    touch("top/.hidden folder/inside.jpg");
    touch("top/b sub/deeper/d.jpg");
    touch("top/b sub/c.jpg");
    fs::create_directory_symlink(outside.path(), at("top/link"));
    // A relative target resolves from the folder holding the link, so ".." here means top and
    // forms a loop.
    fs::create_directory_symlink("..", at("top/b sub/up"));
    fs::create_symlink(at("gone.jpg"), at("top/dangling.jpg"));
    fs::create_symlink(at("top/A.png"), at("top/file link.png"));
    ASSERT_EQ(::mkfifo(at("top/pipe.jpg").c_str(), 0600), 0);

    Recorder recorder(m_dir.path());
    FolderTreeVisit visit;
    walkFolderTree(at("top"), recorder, visit);

    // Files and folders are sorted together, not in separate groups. The link to a file counts as
    // a file, the dangling one as missing and the pipe as other, while the three hidden names
    // leave no event at all.
    const std::vector<std::string> expected = {
        "enter top",
        "file top/A.png",
        "enter top/b sub",
        "file top/b sub/c.jpg",
        "enter top/b sub/deeper",
        "file top/b sub/deeper/d.jpg",
        "leave top/b sub/deeper",
        // "up" leads back to top, already entered.
        "leave top/b sub",
        "missing top/dangling.jpg",
        "file top/file link.png",
        "file top/img2.jpg",
        "file top/img10.jpg",
        "enter top/link",
        "file top/link/linked.jpg",
        "leave top/link",
        "other top/pipe.jpg",
        "leave top",
    };
    EXPECT_EQ(recorder.events, expected);

    // With the same visit, a second walk enters nothing already walked.
    Recorder again(m_dir.path());
    walkFolderTree(at("top"), again, visit);
    // The first walk came to this folder as top/link. It is still recognised under its own path,
    // so what the visit remembers is the folder itself and not the spelling used to reach it.
    walkFolderTree(outside.path(), again, visit);
    EXPECT_TRUE(again.events.empty());
}

TEST_F(FolderTreeTest, AFolderThatCannotBeListedIsReportedAndTheWalkGoesOn)
{
    // Permission bits do not stop root, so the locked folder would be listed and the expected
    // events could not occur.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every folder";
    fs::create_directories(at("top/locked"));
    fs::create_directories(at("top/open"));
    touch("top/locked/secret.jpg");
    touch("top/open/a.jpg");
    fs::permissions(at("top/locked"), fs::perms::none);

    Recorder recorder(m_dir.path());
    FolderTreeVisit visit;
    walkFolderTree(at("top"), recorder, visit);
    // Access is given back before the checks, so the folder can be listed again when the temporary
    // tree is cleared away.
    fs::permissions(at("top/locked"), fs::perms::owner_all);

    // An unreadable folder still gets its enter and leave, with the report between them, so
    // visitors can rely on the two being paired.
    const std::vector<std::string> expected = {
        "enter top",        "enter top/locked", "unreadable top/locked: cannot read the folder",
        "leave top/locked", "enter top/open",   "file top/open/a.jpg",
        "leave top/open",   "leave top",
    };
    EXPECT_EQ(recorder.events, expected);
}

TEST_F(FolderTreeTest, AFolderPastThePathLimitIsReportedAsUnreadable)
{
    fixtures::makeFolderPastPathLimit(at(""));

    Recorder recorder(m_dir.path());
    FolderTreeVisit visit;
    walkFolderTree(at("deep"), recorder, visit);

    std::size_t unreadable = 0;
    for (const std::string& event : recorder.events) {
        // A path that is too long must not be mistaken for an entry that no longer exists.
        EXPECT_FALSE(event.starts_with("missing")) << event;
        unreadable += event.starts_with("unreadable") ? 1 : 0;
    }
    EXPECT_EQ(unreadable, 1u);
    EXPECT_EQ(recorder.reasons,
              std::vector<std::string>{"its path is longer than the system allows"});
}

TEST_F(FolderTreeTest, AFolderThatIsGoneIsNotEntered)
{
    Recorder recorder(m_dir.path());
    FolderTreeVisit visit;
    // A starting folder that does not exist yields no events at all, not even an unreadable
    // report.
    walkFolderTree(at("nowhere"), recorder, visit);
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(FolderTreeTest, DeepTreesNeedNoRecursion)
{
    std::string path = "top";
    for (int depth = 0; depth < 300; ++depth)
        path += "/d";
    fs::create_directories(at(path));
    touch(path + "/deep.jpg");

    Recorder recorder(m_dir.path());
    FolderTreeVisit visit;
    walkFolderTree(at("top"), recorder, visit);
    // top and the 300 folders named d make 301, each entered and left once, plus one file: 603
    // events. The enters take indexes 0 to 300, which puts the file at 301.
    ASSERT_EQ(recorder.events.size(), 2u * 301u + 1u);
    EXPECT_EQ(recorder.events[301], "file " + path + "/deep.jpg");
}

} // namespace
