/*
 * Checks that the estimates shown for a list of pictures hold under three kinds of goal: a
 * compression level, a size limit and a least similarity. One test, run once per goal, adds three
 * generated pictures, waits for their estimates, then runs a batch and compares the bytes written
 * with the figures read before it. The other switches one picture between goals after its source
 * is renamed, so that only estimates kept from before can fill the row. Rows are read after a wait
 * because the figures arrive later than the call that asks for them.
 */
#include "collection_fixture.h"
#include "core/text_utils.h"

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct GoalCase
{
    const char* name;
    GoalKind kind;
    double value; ///< MaxSize: the target as a share of the smallest source; Similarity: S
};

class GoalEstimationTest : public CollectionFixture, public testing::WithParamInterface<GoalCase>
{
protected:
    // The size limit comes from the smallest source, so that it presses on every picture: if the
    // smallest file has 50000 bytes and the share is 0.3, the limit is 15000 for all of them. At
    // least one path is needed, as the first one seeds the minimum.
    CompressionGoal goalFor(const std::vector<std::string>& paths) const
    {
        CompressionGoal goal;
        goal.kind = GetParam().kind;
        if (goal.kind == GoalKind::MaxSize) {
            std::uint64_t smallest = fileSize(paths.front());
            for (const std::string& path : paths)
                smallest = std::min<std::uint64_t>(smallest, fileSize(path));
            goal.maxBytes = static_cast<std::uint64_t>(smallest * GetParam().value);
        }
        if (goal.kind == GoalKind::Similarity)
            goal.similarity = GetParam().value;
        return goal;
    }
};

// What the rows show before a run is what the run writes, in every mode; the goal holds for each
// picture.
TEST_P(GoalEstimationTest, EstimatesAreWhatTheRunWrites)
{
    std::vector<std::string> paths;
    for (const char* name : {"g0.jpg", "g1.png", "g2.bmp"})
        paths.push_back(picture(name, 240, 180));
    for (const std::string& path : paths)
        m_collection->addPicture(q(path));
    const CompressionGoal goal = goalFor(paths);
    m_collection->setGoal(goal);
    ASSERT_TRUE(waitUntil([&] { return allLoaded() && allEstimated(); }, 60000));
    // All three modes are read from the slot of the current level, so one index serves them all.
    const int level = m_collection->level();
    std::vector<std::uint32_t> estimates;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const PictureRecord record = recordAt(static_cast<int>(i));
        const std::uint32_t size = record.sizeByLevel[static_cast<std::size_t>(level)];
        ASSERT_GT(size, 0u);
        ASSERT_NE(size, PictureRecord::failedEstimate) << paths[i];
        EXPECT_EQ(m_window.rows[i][3], q(formatSize(size)));
        if (goal.kind == GoalKind::MaxSize) {
            EXPECT_LE(size, goal.maxBytes) << paths[i];
        }
        if (goal.kind == GoalKind::Similarity) {
            // The goal is a double narrowed to float here; the 1e-6 of slack keeps rounding from
            // failing a picture that just meets 0.85.
            EXPECT_GE(record.similarityByLevel[static_cast<std::size_t>(level)],
                      static_cast<float>(goal.similarity) - 1e-6f)
                << paths[i];
        }
        estimates.push_back(size);
    }

    const std::string out = m_folder + "out/";
    fs::create_directories(out);
    ASSERT_TRUE(runBatch(q(out)));
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const PictureRecord record = recordAt(static_cast<int>(i));
        ASSERT_EQ(record.run.state, RunOutcome::Written) << record.run.error;
        // The figure kept from before the run is checked twice: against the size in the record and
        // against the file on disk.
        EXPECT_EQ(record.run.writtenBytes, estimates[i]) << paths[i];
        EXPECT_EQ(fs::file_size(out + record.item.outputName), estimates[i]) << paths[i];
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, GoalEstimationTest,
                         testing::Values(GoalCase{"level", GoalKind::Level, 0},
                                         GoalCase{"targetSize", GoalKind::MaxSize, 0.3},
                                         GoalCase{"sameLook", GoalKind::Similarity, 0.85}),
                         [](const testing::TestParamInfo<GoalCase>& info) {
                             return std::string(info.param.name);
                         });

using GoalSwitchTest = CollectionFixture;

// Going back to a mode and value seen before answers from what was estimated for them.
TEST_F(GoalSwitchTest, ASeenGoalIsAnsweredFromItsCache)
{
    const std::string path = picture("s.jpg", 240, 180);
    m_collection->addPicture(q(path));
    ASSERT_TRUE(waitUntil([&] { return allLoaded() && allEstimated(); }, 60000));
    const QString atLevel = m_window.rows[0][3];

    CompressionGoal look;
    look.kind = GoalKind::Similarity;
    look.similarity = 0.95;
    m_collection->setGoal(look);
    ASSERT_TRUE(waitUntil([&] { return allEstimated(); }, 60000));
    const QString atLook = m_window.rows[0][3];

    // With the source gone, only the kept estimates can answer.
    fs::rename(path, path + ".away");
    // A default goal has to bring back the very text shown before any goal was set.
    m_collection->setGoal({});
    ASSERT_TRUE(waitUntil([&] { return allEstimated(); }, 60000));
    EXPECT_EQ(m_window.rows[0][3], atLevel);
    m_collection->setGoal(look);
    ASSERT_TRUE(waitUntil([&] { return allEstimated(); }, 60000));
    EXPECT_EQ(m_window.rows[0][3], atLook);
    EXPECT_EQ(m_collection->goal().key(), look.key());
}

} // namespace
