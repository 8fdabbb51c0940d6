// AVIF and HEIC files written through libheif carry their metadata where it describes them.
#include "engine/heif_codec.h"

#include <Magick++.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// The start of an ICC profile of the colour space named: its header says which space it
// describes at byte 16.
std::string profileHeader(const std::string& colourSpace)
{
    std::string profile(128, '\0');
    profile.replace(16, 4, colourSpace);
    profile.replace(36, 4, "acsp");
    return profile;
}

struct ProfileCase
{
    const char* name;
    std::string icc;
    bool kept;
};

void PrintTo(const ProfileCase& profile, std::ostream* out)
{
    *out << profile.name;
}

class HeifProfileTest : public testing::TestWithParam<ProfileCase>
{
};

// The samples are written as RGB: a CMYK or grey profile would make viewers misread them.
TEST_P(HeifProfileTest, KeepsOnlyAProfileThatDescribesRgb)
{
    const Magick::Image picture(Magick::Geometry(24, 16), Magick::Color("orange"));
    const std::string bytes = encodeHeif(
        picture, true, 50, HeifMetadata{.exif = {}, .icc = GetParam().icc, .xmp = {}}, "test");
    EXPECT_EQ(readHeifMetadata(bytes).icc, GetParam().kept ? GetParam().icc : std::string());
}

INSTANTIATE_TEST_SUITE_P(Cases, HeifProfileTest,
                         testing::Values(ProfileCase{"rgb", profileHeader("RGB "), true},
                                         ProfileCase{"cmyk", profileHeader("CMYK"), false},
                                         ProfileCase{"grey", profileHeader("GRAY"), false},
                                         ProfileCase{"cutShort", std::string(12, 'x'), false},
                                         ProfileCase{"none", std::string(), false}),
                         [](const testing::TestParamInfo<ProfileCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
