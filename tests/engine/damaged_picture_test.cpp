// Damaged pictures end as failures that say so, and nothing is written for them; pictures the
// decoder only grumbles about still compress.
#include "core/app_folders.h"
#include "engine/memory_budget.h"
#include "engine/picture_step.h"
#include "tests/support/fixtures.h"

#include <Magick++.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace {

constexpr int width = 320;
constexpr int height = 240;

// The first fraction of the file only, as a download or a copy cut short leaves it.
void cutShort(const std::string& path, double fraction)
{
    const std::string bytes = fixtures::readBytes(path);
    fixtures::writeBytes(path, bytes.substr(0, static_cast<std::size_t>(bytes.size() * fraction)));
}

void writeProgressiveJpeg(const std::string& path)
{
    fixtures::writeJpeg(path + ".base.jpg", width, height, 90);
    Magick::Image image = fixtures::readImage(path + ".base.jpg");
    image.interlaceType(Magick::PlaneInterlace);
    image.write("jpeg:" + path);
}

struct Damage
{
    const char* name;
    std::function<void(const std::string&)> make;
    std::optional<FailureKind> failure; ///< none: the picture compresses
};

const Damage damages[] = {
    {"whole.jpg", [](const std::string& p) { fixtures::writeJpeg(p, width, height, 90); },
     std::nullopt},
    {"truncated.jpg",
     [](const std::string& p) {
         fixtures::writeJpeg(p, width, height, 90);
         cutShort(p, 0.6);
     },
     FailureKind::Incomplete},
    {"truncated-progressive.jpg",
     [](const std::string& p) {
         writeProgressiveJpeg(p);
         cutShort(p, 0.5);
     },
     FailureKind::Incomplete},
    // Bytes between the picture's data and its end marker: the decoder warns, nothing is missing.
    {"extraneous-bytes.jpg",
     [](const std::string& p) {
         fixtures::writeJpeg(p, width, height, 90);
         std::string bytes = fixtures::readBytes(p);
         bytes.insert(bytes.size() - 2, std::string(16, '\x55'));
         fixtures::writeBytes(p, bytes);
     },
     std::nullopt},
    {"truncated.png",
     [](const std::string& p) {
         fixtures::writeNoise(p, width, height);
         cutShort(p, 0.6);
     },
     FailureKind::Incomplete},
};

class DamagedPictureTest : public testing::TestWithParam<Damage>
{
protected:
    void SetUp() override
    {
        EnsureAppFolders();
        m_source = m_sources.path() + GetParam().name;
        GetParam().make(m_source);
        m_item = buildPictureItem(m_source);
    }

    fixtures::TempDir m_sources;
    fixtures::TempDir m_outputs;
    std::string m_source;
    PictureItem m_item;
};

TEST_P(DamagedPictureTest, BatchFailsWithItsReasonAndWritesNothing)
{
    const PictureStepResult result =
        compressPicture(m_item, m_outputs.path(), CompressionSettings::forBatch(5));
    if (!GetParam().failure) {
        EXPECT_TRUE(result.ok()) << result.error;
        EXPECT_EQ(fixtures::entryCount(m_outputs.path()), 1u);
    } else {
        EXPECT_FALSE(result.ok());
        EXPECT_EQ(result.failure, *GetParam().failure) << result.error;
        EXPECT_FALSE(result.error.empty());
        EXPECT_EQ(fixtures::entryCount(m_outputs.path()), 0u);
    }
}

TEST_P(DamagedPictureTest, EstimateFailsWithItsReason)
{
    MemoryBudget budget(defaultMemoryBudget());
    const EstimateResult result = estimatePicture(m_item, CompressionSettings::forBatch(5), budget);
    EXPECT_EQ(result.ok(), !GetParam().failure) << result.error;
    if (GetParam().failure) {
        EXPECT_EQ(result.failure, *GetParam().failure) << result.error;
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, DamagedPictureTest, testing::ValuesIn(damages),
                         [](const testing::TestParamInfo<Damage>& info) {
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             }
                             return name;
                         });

} // namespace
