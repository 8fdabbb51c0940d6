#include "engine/batch_runner.h"

#include "core/app_folders.h"
#include "core/text_utils.h"
#include "engine/image_ops.h"
#include "tests/support/fixtures.h"

#include <Magick++.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

PictureItem loadedItem(const std::string& path)
{
    PictureItem item = buildPictureItem(path);
    item.originalSize = fileSize(path);
    item.isLoaded = true;
    return item;
}

// Lowers the image library's pixel-cache limits for one test and restores them afterwards.
class LibraryLimits
{
public:
    LibraryLimits(std::uint64_t memory, std::uint64_t map, std::uint64_t disk)
        : m_memory(Magick::ResourceLimits::memory()), m_map(Magick::ResourceLimits::map()),
          m_disk(Magick::ResourceLimits::disk())
    {
        Magick::ResourceLimits::memory(memory);
        Magick::ResourceLimits::map(map);
        Magick::ResourceLimits::disk(disk);
    }
    ~LibraryLimits()
    {
        Magick::ResourceLimits::memory(m_memory);
        Magick::ResourceLimits::map(m_map);
        Magick::ResourceLimits::disk(m_disk);
    }
    LibraryLimits(const LibraryLimits&) = delete;
    LibraryLimits& operator=(const LibraryLimits&) = delete;

private:
    std::uint64_t m_memory;
    std::uint64_t m_map;
    std::uint64_t m_disk;
};

class BatchRunnerTest : public testing::Test
{
protected:
    void SetUp() override { EnsureAppFolders(); }

    std::vector<PictureItem> makePictures(int count, int width, int height)
    {
        std::vector<PictureItem> items;
        for (int i = 0; i < count; ++i) {
            const std::string path =
                m_sources.path() + "photo" + std::to_string(i) + (i % 2 == 0 ? ".png" : ".bmp");
            fixtures::writeNoise(path, width, height, static_cast<std::uint32_t>(i + 1));
            items.push_back(loadedItem(path));
        }
        return items;
    }

    // Runs the batch into folder and returns what it reported, in order.
    static std::vector<BatchPictureResult> run(const std::vector<PictureItem>& items,
                                               const std::string& folder, int jobs,
                                               MemoryBudget& budget)
    {
        fs::create_directories(folder);
        std::vector<BatchPictureResult> results;
        const BatchOptions options{
            .settings = CompressionSettings::forBatch(5), .customFolder = folder, .jobs = jobs};
        runBatch(
            items.size(), options, budget,
            [&](std::size_t i) { return std::optional<PictureItem>(items[i]); },
            [&](std::size_t, const BatchPictureResult& result) {
                results.push_back(result);
                return true;
            });
        return results;
    }

    fixtures::TempDir m_sources;
    fixtures::TempDir m_outputs;
};

// Pictures run at once share the library's pixel-cache limits. Within a budget taken from those
// limits, a run with several jobs writes exactly what a run with one job writes, and nothing
// fails that succeeds alone; a picture larger than the whole budget runs alone and completes.
TEST_F(BatchRunnerTest, AnyNumberOfJobsWritesTheBytesOfOneJob)
{
    // 0.48 megapixels: each decoded copy takes 3.84 MB of pixel cache. Four pictures at once,
    // with two copies each, would need far more than memory and map together.
    const std::vector<PictureItem> items = makePictures(6, 800, 600);
    const LibraryLimits limits(12'000'000, 4'000'000, 0);
    MemoryBudget budget(defaultMemoryBudget());
    ASSERT_EQ(budget.limit(), 16'000'000u);
    std::string bytes = fixtures::readBytes(items[0].sourcePath);
    ASSERT_GT(compressionMemory(bytes, items[0].sourcePath), budget.limit() / 2)
        << "two pictures must not fit at once";

    const std::vector<BatchPictureResult> one = run(items, m_outputs.path() + "one/", 1, budget);
    const std::vector<BatchPictureResult> four = run(items, m_outputs.path() + "four/", 4, budget);
    // Every picture is larger than this whole budget: each runs alone, none waits for ever.
    MemoryBudget tiny(1);
    const std::vector<BatchPictureResult> alone = run(items, m_outputs.path() + "alone/", 4, tiny);
    ASSERT_EQ(one.size(), items.size());
    ASSERT_EQ(four.size(), items.size());
    ASSERT_EQ(alone.size(), items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(items[i].fileName);
        ASSERT_TRUE(one[i].result.ok()) << one[i].result.error;
        for (const BatchPictureResult& other : {four[i], alone[i]}) {
            ASSERT_TRUE(other.result.ok()) << other.result.error;
            EXPECT_EQ(fileNameOf(one[i].result.outputPath), fileNameOf(other.result.outputPath));
            EXPECT_TRUE(fixtures::sameBytes(one[i].result.outputPath, other.result.outputPath));
            EXPECT_EQ(other.result.finalSize, fs::file_size(other.result.outputPath));
        }
    }
    EXPECT_EQ(budget.inUse(), 0u);
    EXPECT_EQ(tiny.inUse(), 0u);
}

TEST_F(BatchRunnerTest, StoppedRunStartsNoFurtherPicture)
{
    const std::vector<PictureItem> items = makePictures(5, 40, 30);
    MemoryBudget budget(defaultMemoryBudget());
    std::vector<BatchPictureResult> results;
    const BatchOptions options{
        .settings = CompressionSettings::forBatch(5), .customFolder = m_outputs.path(), .jobs = 2};
    runBatch(
        items.size(), options, budget,
        [&](std::size_t i) { return i < 2 ? std::optional<PictureItem>(items[i]) : std::nullopt; },
        [&](std::size_t, const BatchPictureResult& result) {
            results.push_back(result);
            return true;
        });
    ASSERT_EQ(results.size(), items.size());
    EXPECT_TRUE(results[0].started && results[1].started);
    EXPECT_FALSE(results[2].started || results[3].started || results[4].started);
    EXPECT_EQ(fixtures::entryCount(m_outputs.path()), 2u);
}

// Nothing of an unfinished output can be seen among the user's files: it has no name until it is
// published, and goes away unpublished.
TEST_F(BatchRunnerTest, UnpublishedOutputLeavesNoFile)
{
    const std::vector<PictureItem> items = makePictures(1, 60, 40);
    MemoryBudget budget(defaultMemoryBudget());
    {
        PreparedPicture prepared =
            preparePicture(items[0], m_outputs.path(), CompressionSettings::forBatch(5), budget);
        ASSERT_TRUE(prepared.result.ok()) << prepared.result.error;
        EXPECT_EQ(fixtures::entryCount(m_outputs.path()), 0u);
    }
    EXPECT_EQ(fixtures::entryCount(m_outputs.path()), 0u);

    PreparedPicture prepared =
        preparePicture(items[0], m_outputs.path(), CompressionSettings::forBatch(5), budget);
    const PictureStepResult result = publishPicture(prepared);
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(fixtures::entryCount(m_outputs.path()), 1u);
    EXPECT_EQ(result.finalSize, fs::file_size(result.outputPath));
}

TEST_F(BatchRunnerTest, EstimatesComeInListOrderWithTheirFailures)
{
    std::vector<PictureItem> items = makePictures(4, 50, 40);
    fixtures::writeBytes(m_sources.path() + "broken.jpg", "no picture here");
    items.insert(items.begin() + 2, loadedItem(m_sources.path() + "broken.jpg"));
    MemoryBudget budget(defaultMemoryBudget());
    std::vector<EstimateResult> results;
    runEstimates(
        items.size(), CompressionSettings::forBatch(5), 3, budget,
        [&](std::size_t i) { return std::optional<PictureItem>(items[i]); },
        [&](std::size_t, const EstimateResult& result) {
            results.push_back(result);
            return true;
        });
    ASSERT_EQ(results.size(), items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(items[i].fileName);
        EXPECT_EQ(results[i].ok(), i != 2) << results[i].error;
        const PictureStepResult batch =
            compressPicture(items[i], m_outputs.path(), CompressionSettings::forBatch(5));
        if (batch.ok()) {
            EXPECT_EQ(results[i].size, batch.finalSize);
        }
    }
}

// Requests are granted in order; at no time do the shares held exceed the budget, except for a
// single request larger than the whole budget, which is granted alone.
TEST(MemoryBudgetTest, SharesNeverExceedTheBudget)
{
    MemoryBudget budget(100);
    std::atomic<std::uint64_t> held = 0;
    std::atomic<int> holders = 0;
    std::atomic<bool> exceeded = false;
    std::vector<std::jthread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 40; ++round) {
                const std::uint64_t bytes =
                    t == 0 && round % 10 == 0 ? 250 : static_cast<std::uint64_t>(10 + 15 * t);
                const MemoryBudget::Share share = budget.take(bytes);
                const std::uint64_t now = held += bytes;
                const int count = ++holders;
                if (now > budget.limit() && count > 1) {
                    exceeded = true;
                }
                std::this_thread::yield();
                --holders;
                held -= bytes;
            }
        });
    }
    threads.clear();
    EXPECT_FALSE(exceeded);
    EXPECT_EQ(budget.inUse(), 0u);
}

} // namespace
