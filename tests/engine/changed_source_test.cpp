// A source that changes between listing and compressing is input like any other: what is made
// comes from the bytes read, once, and is compared with them.
#include "core/app_folders.h"
#include "core/text_utils.h"
#include "engine/batch_runner.h"
#include "engine/picture_step.h"
#include "tests/support/fixtures.h"

#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

namespace fs = std::filesystem;

namespace {

PictureItem listedItem(const std::string& path)
{
    PictureItem item = buildPictureItem(path);
    item.originalSize = fileSize(path);
    item.isLoaded = true;
    return item;
}

// A JPEG photo whose camera model names it.
void writePhoto(const std::string& path, int width, int height, int quality,
                const std::string& model)
{
    fixtures::writeJpeg(path, width, height, quality);
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path);
    image->readMetadata();
    Exiv2::ExifData exif;
    exif["Exif.Image.Model"] = model;
    image->setExifData(exif);
    image->writeMetadata();
}

std::string cameraModel(const std::string& path)
{
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path);
    image->readMetadata();
    const auto found = image->exifData().findKey(Exiv2::ExifKey("Exif.Image.Model"));
    return found == image->exifData().end() ? std::string() : found->toString();
}

// Makes the file at path be the one at replacement, under the same name.
void replaceSource(const std::string& replacement, const std::string& path)
{
    fs::rename(replacement, path);
}

enum class Entry
{
    Batch,
    Estimate
};

class ChangedSourceTest : public testing::TestWithParam<Entry>
{
protected:
    void SetUp() override { EnsureAppFolders(); }

    std::string at(const std::string& name) const { return m_dir.path() + name; }

    fixtures::TempDir m_dir;
};

// Listed as a large photo, then replaced by a small one that compresses to more than itself: the
// output is compared with the small one, so it never comes out larger than the bytes read.
TEST_P(ChangedSourceTest, SourceReplacedBySmallerOneIsNeverWrittenLarger)
{
    const std::string source = at("photo.jpg");
    writePhoto(source, 900, 700, 98, "large");
    const PictureItem item = listedItem(source);
    writePhoto(at("small.jpg"), 200, 150, 20, "small");
    const std::uint64_t smallSize = fileSize(at("small.jpg"));
    ASSERT_LT(smallSize * 10, item.originalSize);
    replaceSource(at("small.jpg"), source);

    const CompressionSettings settings = CompressionSettings::forBatch(5);
    if (GetParam() == Entry::Batch) {
        fs::create_directories(at("out"));
        const PictureStepResult result = compressPicture(item, at("out/"), settings);
        ASSERT_TRUE(result.ok()) << result.error;
        EXPECT_EQ(result.originalSize, smallSize);
        EXPECT_LE(result.finalSize, smallSize);
        EXPECT_EQ(fileSize(result.outputPath), result.finalSize);
    } else {
        MemoryBudget budget(defaultMemoryBudget());
        const EstimateResult result = estimatePicture(item, settings, budget);
        ASSERT_TRUE(result.ok()) << result.error;
        EXPECT_EQ(result.originalSize, smallSize);
        EXPECT_LE(result.size, smallSize);
    }
}

// Replaced after it was read and while it waits for its memory: pixels, photo information and
// sizes all belong to the photo as read.
TEST_P(ChangedSourceTest, PixelsAndInformationComeFromTheSameRead)
{
    const std::string source = at("photo.jpg");
    writePhoto(source, 320, 240, 95, "first");
    const PictureItem item = listedItem(source);
    const std::uint64_t firstSize = item.originalSize;
    writePhoto(at("second.jpg"), 160, 120, 95, "second");

    MemoryBudget budget(defaultMemoryBudget());
    std::optional<MemoryBudget::Share> everything(budget.take(budget.limit()));
    const CompressionSettings settings = CompressionSettings::forBatch(5);
    fs::create_directories(at("out"));
    std::future<std::pair<PictureStepResult, EstimateResult>> made =
        std::async(std::launch::async, [&] {
            if (GetParam() == Entry::Batch) {
                PreparedPicture prepared = preparePicture(item, at("out/"), settings, budget);
                return std::make_pair(publishPicture(prepared), EstimateResult());
            }
            return std::make_pair(PictureStepResult(), estimatePicture(item, settings, budget));
        });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (budget.waiting() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_EQ(budget.waiting(), 1u);
    replaceSource(at("second.jpg"), source);
    everything.reset();
    const auto [batch, estimate] = made.get();

    if (GetParam() == Entry::Batch) {
        ASSERT_TRUE(batch.ok()) << batch.error;
        EXPECT_EQ(batch.originalSize, firstSize);
        const Magick::Image output = fixtures::readImage(batch.outputPath);
        EXPECT_EQ(output.columns(), 320u);
        EXPECT_EQ(cameraModel(batch.outputPath), "first");
    } else {
        ASSERT_TRUE(estimate.ok()) << estimate.error;
        EXPECT_EQ(estimate.originalSize, firstSize);
        // Compared with the second photo, the output would not even have the same size.
        EXPECT_GT(estimate.similarity, 0.9);
    }
}

INSTANTIATE_TEST_SUITE_P(Entries, ChangedSourceTest, testing::Values(Entry::Batch, Entry::Estimate),
                         [](const testing::TestParamInfo<Entry>& info) {
                             return info.param == Entry::Batch ? "Batch" : "Estimate";
                         });

} // namespace
