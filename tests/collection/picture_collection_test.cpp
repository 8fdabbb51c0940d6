#include "collection_fixture.h"
#include "core/text_utils.h"
#include "engine/picture_io.h"

#include <QDir>

#include <Magick++.h>
#include <gtest/gtest.h>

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
    EXPECT_EQ(m_window.mainPage, 1);
    ASSERT_TRUE(waitUntil([&] { return allLoaded(); }));

    EXPECT_EQ(m_window.rows[0][0], "big.jpg");
    EXPECT_EQ(m_window.rows[0][1], "1960*1180");
    EXPECT_EQ(m_window.rows[0][2], q(formatSize(fileSize(big))));
    EXPECT_EQ(m_window.rows[1][1], "40*30");
    EXPECT_EQ(m_window.rows[2][1], "300*200");
    // Several load at once, so they may end in any order; the preview follows the last one.
    QStringList loads = m_window.events.filter(QStringLiteral("loaded"));
    ASSERT_EQ(loads.size(), 3);
    EXPECT_EQ(m_window.previewed, loads.back().mid(7).toInt());
    loads.sort();
    EXPECT_EQ(loads, (QStringList{"loaded 0", "loaded 1", "loaded 2"}));

    // The tile keeps an 80 x 80 bitmap, not the 395 x 295 preview.
    const PictureEntry first = m_collection->pictures().at(0);
    EXPECT_EQ(first.thumbnail.size(), QSize(80, 48));
    // The preview keeps the fitted size although the JPEG was decoded at a reduced size for it.
    Magick::Image preview;
    ASSERT_NO_THROW(readPictureFile(preview, first.item.previewPath));
    EXPECT_EQ(preview.columns(), 395u);
    EXPECT_EQ(preview.rows(), 237u);
    EXPECT_EQ(m_collection->pictures().at(1).thumbnail.size(), QSize(40, 30));
}

TEST_F(CollectionTest, AddingAPathTwiceSelectsTheExistingRow)
{
    const std::string a = picture("a.jpg");
    const std::string b = picture("b.jpg");
    ASSERT_TRUE(m_collection->addPicture(q(a)));
    ASSERT_TRUE(m_collection->addPicture(q(b)));
    m_window.selectedRow = -1;
    EXPECT_TRUE(m_collection->addPicture(q(a)));
    EXPECT_EQ(m_collection->pictures().count(), 2);
    EXPECT_EQ(m_window.rows.size(), 2u);
    EXPECT_EQ(m_window.selectedRow, 0);
    EXPECT_EQ(m_window.previewed, 0);
    EXPECT_TRUE(waitUntil([&] { return allLoaded(); }));
}

TEST_F(CollectionTest, FolderTreeWithAnEmptySubfolderPromptsOnceForIt)
{
    picture("one.jpg");
    fs::create_directories(m_folder + "empty");
    EXPECT_TRUE(m_collection->addFolder(q(m_folder).chopped(1)));
    EXPECT_EQ(m_collection->pictures().count(), 1);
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
    EXPECT_EQ(m_collection->pictures().count(), 2);
    ASSERT_EQ(m_window.questions.size(), 1u);
    EXPECT_EQ(m_window.questions[0].kind, CollectionQuestion::FolderSomeUnsupported);
    EXPECT_EQ(m_window.questions[0].count, 2);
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
    for (int i = 0; i < m_collection->pictures().count(); ++i)
        names << q(m_collection->pictures().itemAt(i).sourcePath).mid(q(m_folder).size());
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

// Refreshing both views costs time in proportion to the list, so refreshing them for each picture
// of a big folder would make adding it quadratic.
TEST_F(CollectionTest, FolderRefreshesTheViewsBeforeEachPromptAndAtTheEndOnly)
{
    constexpr int pictureCount = 40;
    for (int i = 0; i < pictureCount; ++i)
        makePicture(m_folder + "p" + std::to_string(i) + ".png", 8, 8);
    fs::create_directories(m_folder + "text");
    std::ofstream(m_folder + "text/notes.txt") << "x";
    const int refreshesBefore = m_window.refreshes;

    EXPECT_TRUE(m_collection->addFolder(q(m_folder).chopped(1)));
    EXPECT_EQ(m_collection->pictures().count(), pictureCount);
    EXPECT_LE(m_window.refreshes - refreshesBefore, 2);
    EXPECT_EQ(m_window.selectedRow, pictureCount - 1);
    // The prompt for the folder without pictures shows over views holding every picture so far.
    ASSERT_EQ(m_window.questions.size(), 1u);
    const auto [selected, rows] = m_window.viewsAtPrompt[0];
    EXPECT_EQ(selected, rows - 1);

    // A single picture still refreshes the views at once.
    makePicture(m_folder + "single.png", 8, 8);
    const int refreshesBeforeSingle = m_window.refreshes;
    EXPECT_TRUE(m_collection->addPicture(q(m_folder + "single.png")));
    EXPECT_EQ(m_window.refreshes - refreshesBeforeSingle, 1);
    EXPECT_EQ(m_window.selectedRow, pictureCount);
    EXPECT_TRUE(waitUntil([&] { return allLoaded(); }));
}

struct SelectionCase
{
    std::vector<std::string> names;
    std::optional<CollectionQuestion::Kind> question; ///< none: no prompt
    int unsupported;                                  ///< the count the question gives
    int added;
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
    EXPECT_EQ(m_collection->pictures().count(), selection.added);
    if (!selection.question) {
        EXPECT_TRUE(m_window.questions.empty());
    } else {
        ASSERT_EQ(m_window.questions.size(), 1u);
        EXPECT_EQ(m_window.questions[0].kind, *selection.question);
        EXPECT_EQ(m_window.questions[0].count, selection.unsupported);
    }
    EXPECT_TRUE(waitUntil([&] { return allLoaded(); }));
}

INSTANTIATE_TEST_SUITE_P(
    Selections, MultipleSelection,
    testing::Values(
        SelectionCase{{"a.txt", "b.doc", "c"}, CollectionQuestion::AllChosenUnsupported, 0, 0},
        SelectionCase{{"a.jpg", "b.txt", "c.png"}, CollectionQuestion::SomeChosenUnsupported, 1, 2},
        SelectionCase{{"a.jpg", "c.png"}, {}, 0, 2},
        SelectionCase{{"only.txt"}, CollectionQuestion::UnsupportedFile, 0, 0},
        SelectionCase{{"only.jpg"}, {}, 0, 1}));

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
    EXPECT_EQ(m_collection->pictures().count(), 2);
    EXPECT_TRUE(waitUntil([&] { return allLoaded(); }));
}

TEST_F(CollectionTest, ClearWhileLoadingLetsTheLoadFinishThenClears)
{
    std::vector<std::string> paths;
    for (int i = 0; i < 5; ++i)
        paths.push_back(picture("p" + std::to_string(i) + ".jpg", 900, 700));
    for (const std::string& path : paths)
        m_collection->addPicture(q(path));
    ASSERT_TRUE(m_collection->sequencer().isBusy());
    std::vector<std::string> previews;
    for (int i = 0; i < 5; ++i)
        previews.push_back(m_collection->pictures().at(i).item.previewPath);
    m_collection->requestClear();
    ASSERT_EQ(m_window.questions.size(), 1u);
    EXPECT_EQ(m_window.questions[0].kind, CollectionQuestion::ConfirmClear);
    EXPECT_EQ(m_window.loadingStates.back(), std::make_pair(-2, -2));

    ASSERT_TRUE(waitUntil([&] { return idle() && m_collection->pictures().count() == 0; }));
    EXPECT_TRUE(m_window.rows.empty());
    EXPECT_FALSE(m_window.loadingShown);
    EXPECT_EQ(m_window.mainPage, 0);
    // Only the loads already in flight finish.
    EXPECT_LE(m_window.events.filter(QStringLiteral("loaded")).size(), defaultJobs());
    EXPECT_EQ(m_collection->estimator().jobCount(), 0);
    for (const std::string& preview : previews)
        EXPECT_FALSE(fs::exists(preview)) << preview;

    // An empty list asks nothing.
    m_collection->requestClear();
    EXPECT_EQ(m_window.questions.size(), 1u);
}

TEST_F(CollectionTest, RemovingPicturesKeepsRowsAndJobsInStep)
{
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        m_collection->addPicture(q(picture(name)));
    ASSERT_TRUE(waitUntil([&] { return allLoaded(); }));

    m_window.answers = {2};
    m_collection->requestRemove(1); // cancelled
    EXPECT_EQ(m_collection->pictures().count(), 3);

    const std::string preview = m_collection->pictures().at(1).item.previewPath;
    m_collection->requestRemove(1);
    ASSERT_TRUE(waitUntil([&] { return idle(); }));
    EXPECT_EQ(m_window.questions.back().kind, CollectionQuestion::ConfirmRemove);
    EXPECT_FALSE(fs::exists(preview));
    ASSERT_EQ(m_window.rows.size(), 2u);
    EXPECT_EQ(m_window.rows[1][0], "c.jpg");
    EXPECT_EQ(m_collection->estimator().job(1).sourcePath, m_folder + "c.jpg");

    m_collection->requestRemove(1);
    m_collection->requestRemove(0);
    ASSERT_TRUE(waitUntil([&] { return idle(); }));
    EXPECT_EQ(m_collection->pictures().count(), 0);
    EXPECT_TRUE(m_window.rows.empty());
    EXPECT_EQ(m_window.mainPage, 0);
    EXPECT_EQ(m_collection->estimator().jobCount(), 0);
}

} // namespace
