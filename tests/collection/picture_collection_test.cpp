#include "collection_fixture.h"
#include "core/text_utils.h"
#include "engine/picture_io.h"
#include "tests/support/fixtures.h"

#include <QDir>

#include <Magick++.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

namespace fs = std::filesystem;

namespace {

using CollectionTest = CollectionFixture;

TEST_F(CollectionTest, AddedPicturesLoadOnceEachAndFillTheirRows)
{
    const std::string big = picture("big.jpg", 1960, 1180);
    const std::string small = picture("small.png", 40, 30);
    const std::string bmp = picture("scan.bmp", 300, 200);
    for (const std::string& path : {big, small, bmp})
        ASSERT_TRUE(m_collection->addPicture(q(path)));

    ASSERT_EQ(m_window.rows.size(), 3u);
    EXPECT_EQ(m_window.rows[2], (TestWindow::Row{loading, loading, loading, estimating}));
    // Each add names its picture once it has ended, so the window can select it.
    EXPECT_EQ(m_window.addEnds, m_window.ids);
    ASSERT_TRUE(waitUntil([&] { return allLoaded(); }));

    EXPECT_EQ(m_window.rows[0][0], "big.jpg");
    EXPECT_EQ(m_window.rows[0][1], "1960*1180");
    EXPECT_EQ(m_window.rows[0][2], q(formatSize(fileSize(big))));
    EXPECT_EQ(m_window.rows[1][1], "40*30");
    EXPECT_EQ(m_window.rows[2][1], "300*200");
    // Several load at once, so they may end in any order.
    QStringList loads = m_window.events.filter(QStringLiteral("loaded"));
    ASSERT_EQ(loads.size(), 3);
    loads.sort();
    EXPECT_EQ(loads, (QStringList{"loaded 0", "loaded 1", "loaded 2"}));

    // The tile keeps an 80 x 80 bitmap, not the 395 x 295 preview.
    const PictureRecord first = recordAt(0);
    EXPECT_EQ(first.thumbnail.size(), QSize(80, 48));
    // The preview keeps the fitted size although the JPEG was decoded at a reduced size for it.
    Magick::Image preview;
    ASSERT_NO_THROW(readPictureFile(preview, first.item.previewPath));
    EXPECT_EQ(preview.columns(), 395u);
    EXPECT_EQ(preview.rows(), 237u);
    EXPECT_EQ(recordAt(1).thumbnail.size(), QSize(40, 30));
}

TEST_F(CollectionTest, AddingAPathTwiceNamesTheListedPicture)
{
    const std::string a = picture("a.jpg");
    const std::string b = picture("b.jpg");
    ASSERT_TRUE(m_collection->addPicture(q(a)));
    ASSERT_TRUE(m_collection->addPicture(q(b)));
    EXPECT_TRUE(m_collection->addPicture(q(a)));
    EXPECT_EQ(m_collection->store().count(), 2);
    EXPECT_EQ(m_window.rows.size(), 2u);
    // The window selects and previews the picture the add names.
    EXPECT_EQ(m_window.addEnds.back(), idAt(0));
    EXPECT_TRUE(waitUntil([&] { return allLoaded(); }));
}

TEST_F(CollectionTest, FolderTreeWithAnEmptySubfolderPromptsOnceForIt)
{
    picture("one.jpg");
    fs::create_directories(m_folder + "empty");
    EXPECT_TRUE(m_collection->addFolder(q(m_folder).chopped(1)));
    EXPECT_EQ(m_collection->store().count(), 1);
    ASSERT_EQ(m_window.questions.size(), 1u);
    EXPECT_EQ(m_window.questions[0].folder, q(m_folder) + "empty");
    EXPECT_EQ(m_window.questions[0].kind, CollectionQuestion::FolderNoneSupported);
    EXPECT_TRUE(waitUntil([&] { return allLoaded(); }));
}

TEST_F(CollectionTest, FolderWithUnsupportedFilesCountsThem)
{
    picture("one.png");
    fs::create_directories(m_folder + "sub");
    makePicture(m_folder + "sub/two.jpg", 20, 20);
    std::ofstream(m_folder + "notes.txt") << "x";
    std::ofstream(m_folder + "README") << "x";
    EXPECT_TRUE(m_collection->addFolder(q(m_folder).chopped(1)));
    EXPECT_EQ(m_collection->store().count(), 2);
    ASSERT_EQ(m_window.questions.size(), 1u);
    EXPECT_EQ(m_window.questions[0].kind, CollectionQuestion::FolderSomeUnsupported);
    EXPECT_EQ(m_window.questions[0].count, 2);
    QStringList refused = m_window.questions[0].names;
    refused.sort();
    EXPECT_EQ(refused, QStringList({"README", "notes.txt"}));
    EXPECT_TRUE(waitUntil([&] { return allLoaded(); }));
}

// A folder that cannot be read (here: its path is past the system's limit) is named to the person
// instead of leaving its pictures out unsaid; the rest of the tree is added.
TEST_F(CollectionTest, AnUnreadableFolderInATreeIsNamed)
{
    const fixtures::TempDir tree;
    makePicture(tree.path() + "one.jpg", 20, 20);
    fixtures::makeFolderPastPathLimit(tree.path());
    EXPECT_TRUE(m_collection->addFolder(q(tree.path()).chopped(1)));
    EXPECT_EQ(m_collection->store().count(), 1);
    const auto unreadable = std::find_if(
        m_window.questions.begin(), m_window.questions.end(),
        [](const auto& question) { return question.kind == CollectionQuestion::FolderUnreadable; });
    ASSERT_NE(unreadable, m_window.questions.end());
    EXPECT_TRUE(unreadable->folder.startsWith(q(tree.path() + "deep/")))
        << unreadable->folder.toStdString();
    EXPECT_TRUE(waitUntil([&] { return allLoaded(); }));
}

// Sidecar files and hidden folders are no pictures the user added; links to folders lead to
// pictures that are, and a link back up the tree is entered once only.
TEST_F(CollectionTest, FolderTreeSkipsHiddenEntriesAndFollowsFolderLinksOnce)
{
    picture("one.jpg");
    std::ofstream(m_folder + ".directory") << "[Desktop Entry]\n";
    std::ofstream(m_folder + "one.jpg.xmp") << "<x:xmpmeta/>";
    fs::create_directories(m_folder + ".thumbnails");
    makePicture(m_folder + ".thumbnails/hidden.png", 8, 8);
    makePicture(m_folder + ".dotted.jpg", 8, 8);
    const std::string elsewhere =
        m_folder + "../" + fs::path(m_folder).parent_path().filename().string() + "-elsewhere/";
    fs::create_directories(elsewhere);
    makePicture(elsewhere + "linked.png", 8, 8);
    fs::create_directory_symlink(elsewhere, m_folder + "shortcut");
    fs::create_directories(m_folder + "sub");
    makePicture(m_folder + "sub/two.jpg", 8, 8);
    fs::create_directory_symlink("..", m_folder + "sub/up");
    fs::create_directory_symlink(m_folder + "sub", m_folder + "sub-again");

    EXPECT_TRUE(m_collection->addFolder(q(m_folder).chopped(1)));
    QStringList names;
    for (int i = 0; i < m_collection->store().count(); ++i)
        names << q(sourceAt(i)).mid(q(m_folder).size());
    names.sort();
    // sub/two.jpg is reached once, by whichever name the listing gives first.
    ASSERT_EQ(names.size(), 3) << names.join(", ").toStdString();
    EXPECT_EQ(names[0], "one.jpg");
    EXPECT_EQ(names[1], "shortcut/linked.png");
    EXPECT_TRUE(names[2] == "sub/two.jpg" || names[2] == "sub-again/two.jpg")
        << names[2].toStdString();
    // The sidecar counts as the one unsupported file; the hidden entries count for nothing.
    ASSERT_EQ(m_window.questions.size(), 1u);
    EXPECT_EQ(m_window.questions[0].kind, CollectionQuestion::FolderSomeUnsupported);
    EXPECT_EQ(m_window.questions[0].count, 1);
    EXPECT_TRUE(waitUntil([&] { return allLoaded(); }));
    fs::remove_all(elsewhere);
}

// A folder tree is one add: the window learns its end once, after every prompt of the tree, and
// each prompt shows over rows holding every picture added so far.
TEST_F(CollectionTest, FolderTreeEndsOnceAfterItsPromptsOverRowsOfEveryPictureSoFar)
{
    constexpr int pictureCount = 40;
    for (int i = 0; i < pictureCount; ++i)
        makePicture(m_folder + "p" + std::to_string(i) + ".png", 8, 8);
    fs::create_directories(m_folder + "text");
    std::ofstream(m_folder + "text/notes.txt") << "x";

    EXPECT_TRUE(m_collection->addFolder(q(m_folder).chopped(1)));
    EXPECT_EQ(m_collection->store().count(), pictureCount);
    ASSERT_EQ(m_window.addEnds.size(), 1u);
    EXPECT_EQ(m_window.addEnds[0], m_collection->store().ids().front());
    ASSERT_EQ(m_window.questions.size(), 1u);
    const auto [rows, pictures] = m_window.viewsAtPrompt[0];
    EXPECT_EQ(rows, pictures);

    // A single picture is an add of its own.
    makePicture(m_folder + "single.png", 8, 8);
    EXPECT_TRUE(m_collection->addPicture(q(m_folder + "single.png")));
    ASSERT_EQ(m_window.addEnds.size(), 2u);
    EXPECT_EQ(m_window.addEnds[1], idAt(pictureCount));
    EXPECT_TRUE(waitUntil([&] { return allLoaded(); }));
}

struct SelectionCase
{
    std::vector<std::string> names;
    std::optional<CollectionQuestion::Kind> question; ///< none: no prompt
    int unsupported;                                  ///< the count the question gives
    int added;
    QStringList refused; ///< the names the question gives
};

class MultipleSelection : public CollectionTest, public testing::WithParamInterface<SelectionCase>
{
};

TEST_P(MultipleSelection, PromptsForUnsupportedFiles)
{
    const SelectionCase& selection = GetParam();
    for (const std::string& name : selection.names) {
        const std::string path = m_folder + name;
        if (name.ends_with(".jpg") || name.ends_with(".png"))
            makePicture(path, 16, 16);
        else
            std::ofstream(path) << "text";
        m_window.chosenFiles << q(path);
    }
    m_collection->addFiles();
    EXPECT_EQ(m_collection->store().count(), selection.added);
    if (!selection.question) {
        EXPECT_TRUE(m_window.questions.empty());
    } else {
        ASSERT_EQ(m_window.questions.size(), 1u);
        EXPECT_EQ(m_window.questions[0].kind, *selection.question);
        EXPECT_EQ(m_window.questions[0].count, selection.unsupported);
        EXPECT_EQ(m_window.questions[0].names, selection.refused);
    }
    EXPECT_TRUE(waitUntil([&] { return allLoaded(); }));
}

INSTANTIATE_TEST_SUITE_P(
    Selections, MultipleSelection,
    testing::Values(SelectionCase{{"a.txt", "b.doc", "c"},
                                  CollectionQuestion::AllChosenUnsupported,
                                  3,
                                  0,
                                  {"a.txt", "b.doc", "c"}},
                    SelectionCase{{"a.jpg", "b.txt", "c.png"},
                                  CollectionQuestion::SomeChosenUnsupported,
                                  1,
                                  2,
                                  {"b.txt"}},
                    // Only the first few are named; the count tells the rest.
                    SelectionCase{{"a.txt", "b.jpg", "c.doc", "d.pdf", "e.txt", "f.odt"},
                                  CollectionQuestion::SomeChosenUnsupported,
                                  5,
                                  1,
                                  {"a.txt", "c.doc", "d.pdf"}},
                    SelectionCase{{"a.jpg", "c.png"}, {}, 0, 2, {}},
                    SelectionCase{
                        {"only.txt"}, CollectionQuestion::UnsupportedFile, 1, 0, {"only.txt"}},
                    SelectionCase{{"only.jpg"}, {}, 0, 1, {}}));

TEST_F(CollectionTest, DropsPromptOnlyWhenNothingUsableCame)
{
    const std::string text = m_folder + "notes.txt";
    std::ofstream(text) << "x";
    m_collection->addDropped({q(text)});
    ASSERT_EQ(m_window.questions.size(), 1u);
    EXPECT_EQ(m_window.questions[0].kind, CollectionQuestion::DropHoldsNoPicture);

    const std::string sub = m_folder + "dropped";

    fs::create_directories(sub);
    makePicture(sub + "/in.jpg", 16, 16);
    const std::string single = picture("single.png", 16, 16);
    m_collection->addDropped({q(sub), q(single)});
    EXPECT_EQ(m_window.questions.size(), 1u);
    EXPECT_EQ(m_collection->store().count(), 2);
    EXPECT_TRUE(waitUntil([&] { return allLoaded(); }));
}

// Clearing never waits for the loads in flight: the list is empty at once, and what those loads
// find is kept nowhere, neither in the store nor as a preview file.
TEST_F(CollectionTest, ClearWhileLoadingClearsAtOnce)
{
    std::vector<std::string> paths;
    for (int i = 0; i < 5; ++i)
        paths.push_back(picture("p" + std::to_string(i) + ".jpg", 900, 700));
    for (const std::string& path : paths)
        m_collection->addPicture(q(path));
    ASSERT_TRUE(m_collection->isWorking());
    std::vector<std::string> previews;
    for (int i = 0; i < 5; ++i)
        previews.push_back(recordAt(i).item.previewPath);
    m_collection->requestClear();
    ASSERT_EQ(m_window.questions.size(), 1u);
    EXPECT_EQ(m_window.questions[0].kind, CollectionQuestion::ConfirmClear);
    EXPECT_TRUE(m_window.rows.empty());
    EXPECT_EQ(m_collection->store().count(), 0);

    ASSERT_TRUE(waitUntil([&] { return idle(); }));
    EXPECT_TRUE(m_window.rows.empty());
    EXPECT_EQ(m_collection->store().count(), 0);
    EXPECT_TRUE(m_window.events.filter(QStringLiteral("loaded")).isEmpty());
    for (const std::string& preview : previews)
        EXPECT_FALSE(fs::exists(preview)) << preview;

    // An empty list asks nothing.
    m_collection->requestClear();
    EXPECT_EQ(m_window.questions.size(), 1u);
}

TEST_F(CollectionTest, RemovingPicturesKeepsRowsAndPicturesInStep)
{
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        m_collection->addPicture(q(picture(name)));
    ASSERT_TRUE(waitUntil([&] { return allLoaded(); }));

    m_window.answers = {2};
    m_collection->requestRemove(idAt(1)); // cancelled
    EXPECT_EQ(m_collection->store().count(), 3);

    const std::string preview = recordAt(1).item.previewPath;
    m_collection->requestRemove(idAt(1));
    EXPECT_EQ(m_window.questions.back().kind, CollectionQuestion::ConfirmRemove);
    EXPECT_FALSE(fs::exists(preview));
    ASSERT_EQ(m_window.rows.size(), 2u);
    EXPECT_EQ(m_window.rows[1][0], "c.jpg");
    EXPECT_EQ(sourceAt(1), m_folder + "c.jpg");

    m_collection->requestRemove(idAt(1));
    m_collection->requestRemove(idAt(0));
    EXPECT_EQ(m_collection->store().count(), 0);
    EXPECT_TRUE(m_window.rows.empty());
    ASSERT_TRUE(waitUntil([&] { return idle(); }));
    EXPECT_TRUE(m_window.rows.empty());
}

// Removing pictures while they load takes them off at once; every other row goes on to show its
// own picture's details and estimate, and what the loads of removed pictures find is kept nowhere.
TEST_F(CollectionTest, RemovalDuringLoadsNeverWaitsNorShowsAnotherPicturesDetails)
{
    std::vector<std::string> paths;
    for (int i = 0; i < 6; ++i)
        paths.push_back(picture("w" + std::to_string(i) + ".jpg", 600 + 10 * i, 400));
    for (const std::string& path : paths)
        m_collection->addPicture(q(path));
    const std::vector<PictureId> ids = m_window.ids;
    std::vector<std::string> removedPreviews;
    for (const int row : {4, 1, 0}) {
        removedPreviews.push_back(recordAt(row).item.previewPath);
        m_collection->requestRemove(idAt(row));
    }
    ASSERT_EQ(m_window.rows.size(), 3u);
    EXPECT_EQ(m_window.ids, (std::vector<PictureId>{ids[2], ids[3], ids[5]}));

    ASSERT_TRUE(waitUntil([&] { return allLoaded() && allEstimated(); }));
    ASSERT_EQ(m_window.rows.size(), 3u);
    const std::vector<int> kept = {2, 3, 5};
    for (int row = 0; row < 3; ++row) {
        const int i = kept[static_cast<std::size_t>(row)];
        EXPECT_EQ(sourceAt(row), paths[static_cast<std::size_t>(i)]) << row;
        EXPECT_EQ(m_window.rows[row][0], QStringLiteral("w%1.jpg").arg(i)) << row;
        EXPECT_EQ(m_window.rows[row][1], QStringLiteral("%1*400").arg(600 + 10 * i)) << row;
        EXPECT_EQ(m_window.rows[row][3], q(formatSize(recordAt(row).sizeByLevel[5]))) << row;
    }
    EXPECT_EQ(m_collection->store().count(), 3);
    for (const PictureId id : {ids[0], ids[1], ids[4]})
        EXPECT_FALSE(m_collection->store().record(id).has_value()) << id;
    for (const std::string& preview : removedPreviews)
        EXPECT_FALSE(fs::exists(preview)) << preview;
}

// A picture whose file is replaced after it was listed is read again once it is looked at or run:
// its row shows the new file's pixel size, size and estimate, and the run writes the new picture.
TEST_F(CollectionTest, APictureReplacedOnDiskIsReadAgain)
{
    struct Case
    {
        const char* what;
        bool byRename; ///< a new file moved over it, else written over in place
        bool byRun;    ///< found by a run, else by being on show
    };
    for (const Case& c :
         {Case{"written over, on show", false, false}, Case{"moved over, on show", true, false},
          Case{"written over, run", false, true}, Case{"moved over, run", true, true}}) {
        SCOPED_TRACE(c.what);
        useJobs(defaultJobs());
        const std::string path =
            picture(std::string(c.byRun ? "r" : "s") + (c.byRename ? "m" : "w") + ".jpg", 160, 120);
        ASSERT_TRUE(m_collection->addPicture(q(path)));
        ASSERT_TRUE(waitUntil([&] { return allLoaded() && allEstimated(); }));
        const TestWindow::Row before = m_window.rows[0];
        ASSERT_EQ(before[1], "160*120");

        const std::string fresh = m_folder + "fresh.jpg";
        makePicture(fresh, 400, 300);
        if (c.byRename) {
            fs::rename(fresh, path);
        } else {
            std::ifstream in(fresh, std::ios::binary);
            std::ofstream(path, std::ios::binary | std::ios::trunc) << in.rdbuf();
            fs::remove(fresh);
        }
        if (c.byRun) {
            ASSERT_TRUE(runBatch());
            const std::string output = m_folder + fs::path(path).stem().string() + "_brvyasuo.jpg";
            Magick::Image written;
            ASSERT_NO_THROW(readPictureFile(written, output));
            EXPECT_EQ(written.columns(), 400u);
            EXPECT_EQ(m_window.rows[0][3], q(formatSize(fileSize(output))));
        } else {
            m_collection->setWantedPictures({idAt(0)});
            ASSERT_TRUE(waitUntil([&] { return allLoaded() && allEstimated(); }));
            EXPECT_NE(m_window.rows[0][3], before[3]);
            EXPECT_NE(m_window.rows[0][3], estimating);
        }
        EXPECT_EQ(m_window.rows[0][1], "400*300");
        EXPECT_EQ(m_window.rows[0][2], q(formatSize(fileSize(path))));
        EXPECT_NE(m_window.rows[0][2], before[2]);
        fs::remove(path);
    }
}

} // namespace
