// Pictures are shown as every viewer shows them: upright, as their orientation tag says. The
// details (pixel size and stored preview), the fitted pictures and the full-resolution regions
// of all eight orientations show the corners of the same upright reference.

#include "engine/image_ops.h"
#include "engine/memory_budget.h"
#include "engine/picture_pixels.h"
#include "tests/support/fixtures.h"
#include "tests/support/turned_picture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <tuple>

namespace {

// Upright size of the reference: wider than high, and large enough that its preview is scaled
// (and a JPEG decoded at a reduced scale).
constexpr std::size_t uprightColumns = 800;
constexpr std::size_t uprightRows = 600;
// Kept away from the quarters' edges, where JPEG blurs the colours together.
constexpr std::size_t inset = 6;
constexpr int tolerance = 40;

using turned::Corner;

testing::AssertionResult hasColour(const PicturePixels& pixels, std::size_t x, std::size_t y,
                                   Corner corner)
{
    const std::uint8_t* pixel = &pixels.rgba[(y * pixels.columns + x) * 4];
    const auto wanted = turned::colourAt(corner);
    for (int c = 0; c < 3; ++c) {
        if (std::abs(int(pixel[c]) - int(wanted[c])) > tolerance)
            return testing::AssertionFailure()
                   << "pixel " << x << "," << y << " is " << int(pixel[0]) << "," << int(pixel[1])
                   << "," << int(pixel[2]) << ", the reference's corner " << corner << " is "
                   << int(wanted[0]) << "," << int(wanted[1]) << "," << int(wanted[2]);
    }
    return testing::AssertionSuccess();
}

void expectUprightCorners(const PicturePixels& pixels)
{
    const std::size_t right = pixels.columns - 1 - inset;
    const std::size_t bottom = pixels.rows - 1 - inset;
    EXPECT_TRUE(hasColour(pixels, inset, inset, turned::TopLeft));
    EXPECT_TRUE(hasColour(pixels, right, inset, turned::TopRight));
    EXPECT_TRUE(hasColour(pixels, inset, bottom, turned::BottomLeft));
    EXPECT_TRUE(hasColour(pixels, right, bottom, turned::BottomRight));
}

PicturePixels exportAll(Magick::Image image)
{
    PicturePixels pixels;
    pixels.columns = image.columns();
    pixels.rows = image.rows();
    pixels.rgba.resize(pixels.columns * pixels.rows * 4);
    image.write(0, 0, pixels.columns, pixels.rows, "RGBA", Magick::CharPixel, pixels.rgba.data());
    return pixels;
}

class UprightTest : public testing::TestWithParam<std::tuple<const char*, int>>
{
protected:
    void SetUp() override
    {
        const auto& [extension, orientation] = GetParam();
        m_path = m_folder.path() + "photo" + extension;
        turned::writeTurnedPicture(m_path, orientation, uprightColumns, uprightRows);
    }

    fixtures::TempDir m_folder;
    std::string m_path;
    MemoryBudget m_budget{std::uint64_t(1) << 30};
};

TEST_P(UprightTest, DetailsGiveTheShownSizeAndAnUprightPreview)
{
    const std::string preview = m_folder.path() + "preview.jpg";
    const PictureDetails details = readPictureDetails(m_path, preview);
    ASSERT_TRUE(details.previewWritten) << details.error;
    EXPECT_EQ(details.width, uprightColumns);
    EXPECT_EQ(details.height, uprightRows);
    const PicturePixels shown = exportAll(fixtures::readImage(details.previewPath));
    EXPECT_EQ(shown.columns, 393u);
    EXPECT_EQ(shown.rows, 295u);
    expectUprightCorners(shown);
}

TEST_P(UprightTest, FittedPictureIsUpright)
{
    const PicturePixels fitted = decodeFitted(m_path, m_budget);
    EXPECT_EQ(fitted.columns, 393u);
    EXPECT_EQ(fitted.rows, 295u);
    expectUprightCorners(fitted);
}

TEST_P(UprightTest, RegionsAtTheShownCornersHoldTheirColours)
{
    const std::size_t side = 40;
    const struct
    {
        PixelRegion region;
        Corner corner;
    } corners[] = {
        {{0, 0, side, side}, turned::TopLeft},
        {{uprightColumns - side, 0, side, side}, turned::TopRight},
        {{0, uprightRows - side, side, side}, turned::BottomLeft},
        // Reaches past the picture: clipped to it.
        {{uprightColumns - side, uprightRows - side, 2 * side, 2 * side}, turned::BottomRight},
    };
    for (const auto& [region, corner] : corners) {
        const PicturePixels part = decodeRegion(m_path, region, m_budget);
        ASSERT_EQ(part.columns, side);
        ASSERT_EQ(part.rows, side);
        EXPECT_TRUE(hasColour(part, inset, inset, corner)) << corner;
        EXPECT_TRUE(hasColour(part, side - 1 - inset, side - 1 - inset, corner)) << corner;
    }
    EXPECT_EQ(m_budget.inUse(), 0u);
}

TEST_P(UprightTest, RegionAcrossTheMiddleKeepsLeftAndRightApart)
{
    // A flat strip across the top quarters' border: the stored rectangle behind it is tall for
    // the turned orientations.
    const PixelRegion strip{uprightColumns / 2 - 30, 10, 80, 20};
    const PicturePixels part = decodeRegion(m_path, strip, m_budget);
    ASSERT_EQ(part.columns, 80u);
    ASSERT_EQ(part.rows, 20u);
    EXPECT_TRUE(hasColour(part, 10, 10, turned::TopLeft));
    EXPECT_TRUE(hasColour(part, 70, 10, turned::TopRight));
}

INSTANTIATE_TEST_SUITE_P(AllOrientations, UprightTest,
                         testing::Combine(testing::Values(".jpg", ".png"), testing::Range(1, 9)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) + 1) + "Orientation" +
                                    std::to_string(std::get<1>(info.param));
                         });

} // namespace
