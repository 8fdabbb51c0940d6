/*
 * Exercises the picture list against real preview files on disk. The fixture fills a fresh folder
 * and appends three entries, each owning a small preview file, so later checks can tell from the
 * disk whether removing or clearing also deleted the file. Positions shift when entries go, so
 * tests look pictures up again by source path, where -1 means not listed. A last test checks
 * preview names while other threads draw temporary names.
 */
#include "collection/picture_list.h"
#include "core/app_folders.h"
#include "core/temp_names.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Folder and name are joined as they are, so the separator has to come from the folder. The stream
// is a temporary: it closes at the end of its statement, so the preview is on disk before the
// entry is returned.
PictureEntry entryWithPreview(const std::string& folder, const std::string& name)
{
    PictureEntry entry{buildPictureItem(folder + name), QImage(4, 4, QImage::Format_RGB32), {}};
    std::ofstream(entry.item.previewPath) << "preview";
    return entry;
}

class PictureListTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = freshFolder("list");
        for (const char* name : {"a.jpg", "b.png", "c.bmp"})
            m_list.append(entryWithPreview(m_folder, name));
    }

    std::string m_folder;
    PictureList m_list;
};

class PictureListOutOfRange : public PictureListTest, public testing::WithParamInterface<int>
{
};

TEST_P(PictureListOutOfRange, ChangesNothingAndCopiesAnEmptyRecord)
{
    const int index = GetParam();
    const PictureEntry copy = m_list.at(index);
    EXPECT_TRUE(copy.item.sourcePath.empty());
    EXPECT_TRUE(copy.item.previewPath.empty());
    EXPECT_EQ(copy.item.width, 0u);
    EXPECT_FALSE(copy.item.isSupported);
    EXPECT_TRUE(copy.thumbnail.isNull());

    // Neither call may touch the list for a bad index: the count stays 3, the end entries keep
    // their places and all three previews survive.
    m_list.replace(index, entryWithPreview(m_folder, "other.jpg"));
    m_list.removeAt(index);
    ASSERT_EQ(m_list.count(), 3);
    EXPECT_EQ(m_list.at(0).item.fileName, "a.jpg");
    EXPECT_EQ(m_list.at(2).item.fileName, "c.bmp");
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(fs::exists(m_list.at(i).item.previewPath));
    EXPECT_EQ(m_list.indexOfSource(m_folder + "other.jpg"), -1);
}

// With three entries the valid indexes are 0 to 2, so 3 is the first one past the end.
INSTANTIATE_TEST_SUITE_P(Indexes, PictureListOutOfRange, testing::Values(-1, 3, 4, 1000));

TEST_F(PictureListTest, RemoveDeletesThePreviewAndMovesLaterEntriesDown)
{
    const std::string removedPreview = m_list.at(1).item.previewPath;
    m_list.removeAt(1);
    EXPECT_FALSE(fs::exists(removedPreview));
    ASSERT_EQ(m_list.count(), 2);
    EXPECT_EQ(m_list.at(1).item.fileName, "c.bmp");
    // c.bmp was at 2 and is now found at 1, so the lookup by source has to follow the shift.
    EXPECT_EQ(m_list.indexOfSource(m_folder + "c.bmp"), 1);
    EXPECT_EQ(m_list.indexOfSource(m_folder + "b.png"), -1);
    EXPECT_EQ(m_list.indexOfSource(m_folder + "a.jpg"), 0);
}

TEST_F(PictureListTest, ClearDeletesEveryPreview)
{
    std::vector<std::string> previews;
    for (int i = 0; i < m_list.count(); ++i)
        previews.push_back(m_list.at(i).item.previewPath);
    m_list.clear();
    EXPECT_EQ(m_list.count(), 0);
    for (const std::string& preview : previews)
        EXPECT_FALSE(fs::exists(preview));
    EXPECT_EQ(m_list.indexOfSource(m_folder + "a.jpg"), -1);
    m_list.append(entryWithPreview(m_folder, "a.jpg"));
    EXPECT_EQ(m_list.indexOfSource(m_folder + "a.jpg"), 0);
}

TEST_F(PictureListTest, ReplaceKeepsTheSlotAndItsBitmap)
{
    // This is a local copy, so the list sees the changes only through replace.
    PictureEntry loaded = m_list.at(2);
    loaded.item.isLoaded = true;
    loaded.item.width = 17;
    loaded.thumbnail = QImage(80, 60, QImage::Format_RGB32);
    m_list.replace(2, loaded);
    const PictureEntry copy = m_list.at(2);
    EXPECT_TRUE(copy.item.isLoaded);
    EXPECT_EQ(copy.item.width, 17u);
    EXPECT_EQ(copy.thumbnail.size(), QSize(80, 60));
    EXPECT_EQ(m_list.indexOfSource(m_folder + "c.bmp"), 2);
}

TEST(PictureListNames, PreviewNamesStayDistinctWhileOtherThreadsDrawNames)
{
    const std::string folder = freshFolder("names");
    PictureList list;
    std::atomic<bool> stop = false;
    // One set for each thread, so no lock is needed; they are read only after the join.
    std::set<std::string> drawnElsewhere[2];
    std::vector<std::thread> drawers;
    for (auto& names : drawnElsewhere) {
        drawers.emplace_back([&stop, &names] {
            while (!stop)
                names.insert(nextTempName());
        });
    }
    for (int i = 0; i < 2000; ++i)
        list.append({buildPictureItem(folder + "p" + std::to_string(i) + ".jpg"), {}, {}});
    stop = true;
    for (std::thread& drawer : drawers)
        drawer.join();

    std::set<std::string> previews;
    for (int i = 0; i < list.count(); ++i) {
        const std::string name = fs::path(list.at(i).item.previewPath).stem().string();
        EXPECT_TRUE(previews.insert(name).second) << name;
        for (const auto& names : drawnElsewhere)
            EXPECT_EQ(names.count(name), 0u) << name;
    }
    EXPECT_EQ(previews.size(), 2000u);
}

} // namespace
