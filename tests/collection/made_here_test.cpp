// Pictures this program made: left out of runs and of the estimation until included, one by one
// or all at once; and an estimate that finds a picture cannot get under the target size says so.

#include "collection_fixture.h"
#include "core/text_utils.h"
#include "engine/compression_settings.h"
#include "engine/picture_step.h"

#include <filesystem>
#include <ostream>
#include <string>

namespace fs = std::filesystem;

namespace {

class MadeHereTest : public CollectionFixture
{
protected:
    /// A picture this program made, beside a source it was made from.
    std::string madePicture(const std::string& name)
    {
        const std::string source = picture(name + "_source.jpg", 160, 120);
        PictureItem item = buildPictureItem(source);
        item.originalSize = fileSize(source);
        const PictureStepResult made =
            compressPicture(item, m_folder, CompressionSettings::forBatch(5));
        EXPECT_TRUE(made.ok()) << made.error;
        fs::remove(source);
        return made.outputPath;
    }

    std::size_t level() const { return static_cast<std::size_t>(m_collection->level()); }
    /// The size the estimation stored for the picture of a row at the current level.
    std::uint32_t storedEstimate(int row) const { return recordAt(row).sizeByLevel[level()]; }
    bool rowEstimated(int row) const
    {
        return m_window.events.contains(QStringLiteral("size %1").arg(row)) ||
               m_window.events.contains(QStringLiteral("no size %1").arg(row));
    }
};

// A picture a run leaves out costs the estimation nothing, at any level; included by hand it is
// estimated and compressed like the others, and left out again it is not.
TEST_F(MadeHereTest, LeftOutPictureIsNotEstimatedUntilIncludedByHand)
{
    const std::string made = madePicture("made");
    const std::string fresh = picture("fresh.jpg", 160, 120);
    m_collection->addPicture(q(made));
    m_collection->addPicture(q(fresh));
    ASSERT_TRUE(waitUntil([&] { return allLoaded() && allEstimated(); }));
    ASSERT_TRUE(recordAt(0).madeHere);
    EXPECT_EQ(m_window.rows[0][3], QStringLiteral("left out"));
    EXPECT_EQ(storedEstimate(0), 0u);
    EXPECT_FALSE(rowEstimated(0));
    EXPECT_GT(storedEstimate(1), 0u);

    m_collection->setLevel(40);
    ASSERT_TRUE(waitUntil([&] { return allEstimated(); }));
    EXPECT_EQ(storedEstimate(0), 0u);
    EXPECT_FALSE(rowEstimated(0));

    // Only pictures this program made are included by hand.
    m_collection->includeByHand({idAt(1)}, true);
    EXPECT_FALSE(recordAt(1).includedByHand);

    m_collection->includeByHand({idAt(0)}, true);
    EXPECT_TRUE(recordAt(0).includedByHand);
    ASSERT_TRUE(waitUntil([&] { return rowEstimated(0) && allEstimated(); }));
    EXPECT_EQ(m_window.rows[0][3], q(formatSize(storedEstimate(0))));
    const std::string out = freshFolder("out");
    ASSERT_TRUE(runBatch(q(out)));
    EXPECT_EQ(m_window.accounts.back().total, 2);
    EXPECT_EQ(m_window.accounts.back().written, 2);
    EXPECT_EQ(fs::file_size(out + recordAt(0).item.outputName), storedEstimate(0));

    m_collection->includeByHand({idAt(0)}, false);
    EXPECT_EQ(m_window.rows[0][3], QStringLiteral("left out"));
    ASSERT_TRUE(runBatch(q(freshFolder("again"))));
    EXPECT_EQ(m_window.accounts.back().total, 1);
}

// Including every picture this program made changes no output, so no estimate is made again;
// only the pictures it brings in are estimated.
TEST_F(MadeHereTest, IncludingThemAllKeepsTheOtherEstimates)
{
    const std::string made = madePicture("made");
    m_collection->addPicture(q(picture("fresh.jpg", 160, 120)));
    m_collection->addPicture(q(made));
    ASSERT_TRUE(waitUntil([&] { return allLoaded() && allEstimated(); }));
    const std::uint32_t freshSize = storedEstimate(0);
    ASSERT_GT(freshSize, 0u);
    EXPECT_EQ(storedEstimate(1), 0u);

    OutputOptions include;
    include.includeCompressed = true;
    m_collection->setOutputOptions(include);
    EXPECT_EQ(storedEstimate(0), freshSize);
    ASSERT_TRUE(waitUntil([&] { return rowEstimated(1) && allEstimated(); }));
    EXPECT_GT(storedEstimate(1), 0u);
    EXPECT_EQ(storedEstimate(0), freshSize);
}

// During a run the pictures it leaves out stay as they were.
TEST_F(MadeHereTest, InclusionStaysDuringARun)
{
    m_collection->addPicture(q(madePicture("made")));
    m_collection->addPicture(q(picture("fresh.jpg", 160, 120)));
    ASSERT_TRUE(waitUntil([&] { return allLoaded() && allEstimated(); }));
    const int hides = m_window.hides;
    m_collection->startBatch(q(freshFolder("out")));
    ASSERT_TRUE(m_collection->isRunning());
    m_collection->includeByHand({idAt(0)}, true);
    EXPECT_FALSE(recordAt(0).includedByHand);
    ASSERT_TRUE(waitUntil([&] { return m_window.hides > hides; }));
    EXPECT_EQ(m_window.accounts.back().total, 1);
}

struct TargetCase
{
    const char* name;
    std::uint64_t maxBytes; ///< 0: twice the source's size
    bool reachable;
};

void PrintTo(const TargetCase& target, std::ostream* out)
{
    *out << target.name;
}

class TargetEstimateTest : public CollectionFixture, public testing::WithParamInterface<TargetCase>
{
};

// The estimate tells a picture that cannot get under the target apart from any other failure, as
// the run would, without waiting for the run.
TEST_P(TargetEstimateTest, EstimateKeepsWhyNoOutputFits)
{
    const std::string path = picture("photo.jpg", 64, 48);
    CompressionGoal goal;
    goal.kind = GoalKind::MaxSize;
    goal.maxBytes = GetParam().maxBytes != 0 ? GetParam().maxBytes : 2 * fileSize(path);
    m_collection->setGoal(goal);
    m_collection->addPicture(q(path));
    ASSERT_TRUE(waitUntil([&] { return allLoaded() && allEstimated(); }));
    const auto level = static_cast<std::size_t>(m_collection->level());
    const PictureRecord record = recordAt(0);
    if (GetParam().reachable) {
        EXPECT_NE(record.sizeByLevel[level], PictureRecord::failedEstimate);
        EXPECT_LE(record.sizeByLevel[level], goal.maxBytes);
        return;
    }
    EXPECT_EQ(record.sizeByLevel[level], PictureRecord::failedEstimate);
    EXPECT_EQ(record.estimateFailureByLevel[level], FailureKind::TargetUnreachable);

    // The reason goes aside with its goal and comes back with it.
    m_collection->setGoal(CompressionGoal{});
    ASSERT_TRUE(waitUntil([&] { return allEstimated(); }));
    EXPECT_NE(recordAt(0).sizeByLevel[level], PictureRecord::failedEstimate);
    m_collection->setGoal(goal);
    EXPECT_EQ(recordAt(0).sizeByLevel[level], PictureRecord::failedEstimate);
    EXPECT_EQ(recordAt(0).estimateFailureByLevel[level], FailureKind::TargetUnreachable);
}

INSTANTIATE_TEST_SUITE_P(Targets, TargetEstimateTest,
                         testing::Values(TargetCase{"outOfReach", 100, false},
                                         TargetCase{"withinReach", 0, true}),
                         [](const testing::TestParamInfo<TargetCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
