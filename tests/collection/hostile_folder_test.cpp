#include "collection_fixture.h"
#include "tests/hostile/hostile_set.h"

#include <QDir>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

using HostileFolderTest = CollectionFixture;

// A folder of hostile pictures, with a link loop, an unreadable subfolder and a dangling link,
// goes through adding, loading, estimation and a batch run: nothing hangs or crashes, every
// picture is reported, the sources stay as they were and outputs land only in the output folder.
TEST_F(HostileFolderTest, AddedLoadedAndCompressedToTheEnd)
{
    hostile::ConnectionCounter network;
    const std::string privateFolder = freshFolder("private");
    const std::vector<hostile::Case> cases =
        hostile::writePictures(m_folder, privateFolder, network.port());
    hostile::FolderHazards hazards(m_folder, privateFolder);
    const auto sourcesBefore = hostile::snapshot(m_folder);
    const auto privateBefore = hostile::snapshot(privateFolder);

    EXPECT_TRUE(m_collection->addFolder(q(m_folder).chopped(1)));
    // Root reads the locked folder anyway; for anyone else it is a folder without entries.
    const bool lockedReadable = hostile::FolderHazards::lockedIsReadable();
    // Every picture file but the named pipe, plus the dangling link, which fails when loaded.
    const int listed = static_cast<int>(cases.size()) - 1 + 1 + (lockedReadable ? 1 : 0);
    EXPECT_EQ(m_collection->store().count(), listed);
    const auto top = std::find_if(
        m_window.questions.begin(), m_window.questions.end(),
        [&](const auto& question) { return question.folder == q(m_folder).chopped(1); });
    ASSERT_NE(top, m_window.questions.end());
    EXPECT_EQ(top->kind, CollectionQuestion::FolderSomeUnsupported);
    EXPECT_EQ(top->count, 1);
    ASSERT_TRUE(waitUntil([&] { return allLoaded(); }, 300000));

    const std::string out = freshFolder("out");
    const int hides = m_window.hides;
    m_collection->startBatch(q(out).chopped(1));
    ASSERT_TRUE(
        waitUntil([&] { return m_window.hides > hides && !m_window.loadingShown; }, 300000));
    EXPECT_EQ(m_window.loadingStates.back(), std::make_pair(listed, listed));
    // The estimates of the pictures that fail are not all in yet, so wait for the worker.
    ASSERT_TRUE(waitUntil([&] { return !m_collection->isWorking(); }, 300000));

    EXPECT_EQ(hostile::snapshot(m_folder), sourcesBefore);
    EXPECT_EQ(hostile::snapshot(privateFolder), privateBefore);
    int compressed = 0;
    for (const auto& entry : fs::directory_iterator(out)) {
        EXPECT_TRUE(entry.is_regular_file()) << entry.path();
        EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
        ++compressed;
    }
    int mustCompress = lockedReadable ? 1 : 0;
    for (const hostile::Case& c : cases) {
        mustCompress += c.outcome == hostile::Outcome::Compresses ? 1 : 0;
    }
    EXPECT_GE(compressed, mustCompress);
    EXPECT_LT(compressed, listed);
    EXPECT_EQ(network.connections(), 0);
}

} // namespace
