#include "core/text_utils.h"
#include "engine/similarity.h"
#include "tests/cli/brvcompress_run.h"
#include "tests/support/fixtures.h"

#include <Magick++.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A photo-like JPEG: soft noise keeps it from shrinking to nothing at any quality.
void writeSoftPhoto(const std::string& path, int width, int height)
{
    const std::string noise = (fs::path(path).parent_path() / "soft-noise.png").string();
    fixtures::writeNoise(noise, width, height);
    const std::string bytes = fixtures::readBytes(noise);
    Magick::Image image(Magick::Blob(bytes.data(), bytes.size()));
    image.gaussianBlur(0, 1.2);
    image.quality(95);
    image.magick("JPEG");
    Magick::Blob jpeg;
    image.write(&jpeg);
    fixtures::writeBytes(path, std::string(static_cast<const char*>(jpeg.data()), jpeg.length()));
    fs::remove(noise);
}

struct PixelSize
{
    std::size_t columns = 0;
    std::size_t rows = 0;
};

PixelSize pixelSize(const std::string& path)
{
    const std::string bytes = fixtures::readBytes(path);
    Magick::Image image;
    // The size is all that is wanted: warnings about metadata do not matter.
    image.quiet(true);
    image.ping(Magick::Blob(bytes.data(), bytes.size()));
    return {image.columns(), image.rows()};
}

// The number after "label " in the line, or -1.
double numberAfter(const std::string& text, const std::string& label)
{
    const std::regex pattern(label + " ([0-9.]+)");
    std::smatch match;
    return std::regex_search(text, match, pattern) ? std::stod(match[1]) : -1;
}

class GoalModesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(m_pics);
        writeSoftPhoto(m_pics + "photo.jpg", 480, 360);
        fixtures::writeNoise(m_pics + "noise.png", 200, 150);
        fixtures::writeGradient(m_pics + "gradient.png", 300, 200);
        fixtures::writeJpeg(m_pics + "small.jpg", 64, 48, 90);
    }

    RunResult run(std::vector<std::string> args) const
    {
        return runBrvcompress(args, {m_home.path() + "data", m_home.path(), {}});
    }

    // The size of the only file a run at level writes for the picture.
    std::uint64_t sizeAtLevel(const std::string& picture, int level) const
    {
        const fixtures::TempDir out;
        const RunResult result =
            run({"--level", std::to_string(level), "--out", out.path(), m_pics + picture});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        for (const auto& entry : fs::directory_iterator(out.path())) {
            return entry.file_size();
        }
        return 0;
    }

    fixtures::TempDir m_home;
    fixtures::TempDir m_root;
    std::string m_pics = m_root.path() + "pics/";
    std::string m_out = m_root.path() + "out/";
};

enum class Fit
{
    ByLevel,       ///< a level fits at the full size
    Smaller,       ///< only a smaller picture fits
    AlreadyWithin, ///< the source is within the target already
    Unreachable    ///< nothing fits: the picture fails and nothing is written
};

struct SizeCase
{
    const char* name;
    const char* picture;
    double ofSource; ///< the target as a share of the source's size; 0: maxSize as given
    const char* maxSize;
    Fit fit;
};

class TargetSizeTest : public GoalModesTest, public testing::WithParamInterface<SizeCase>
{
};

TEST_P(TargetSizeTest, EveryOutputFitsAtTheBestQualityThatFits)
{
    const SizeCase& c = GetParam();
    const std::string source = m_pics + c.picture;
    const std::uint64_t sourceSize = fs::file_size(source);
    const std::string maxSize =
        c.ofSource > 0 ? std::to_string(static_cast<std::uint64_t>(sourceSize * c.ofSource))
                       : c.maxSize;
    const RunResult result = run({"--max-size", maxSize, "--out", m_out, source});

    if (c.fit == Fit::Unreachable) {
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.err.find("cannot get under 100 bytes"), std::string::npos) << result.err;
        EXPECT_EQ(fixtures::entryCount(m_out), 0u);
        return;
    }
    ASSERT_EQ(result.exitCode, 0) << result.err;
    ASSERT_EQ(fixtures::entryCount(m_out), 1u);
    const std::string output = fs::directory_iterator(m_out)->path().string();
    const std::uint64_t target = std::stoull(maxSize) * (maxSize.back() == 'M' ? 1024 * 1024 : 1);
    EXPECT_LE(fs::file_size(output), target);
    const PixelSize sourcePixels = pixelSize(source);
    const PixelSize outputPixels = pixelSize(output);
    const int level = static_cast<int>(numberAfter(result.out, "level"));
    ASSERT_GE(level, 0) << result.out;

    switch (c.fit) {
    case Fit::ByLevel:
        EXPECT_EQ(outputPixels.columns, sourcePixels.columns);
        EXPECT_EQ(outputPixels.rows, sourcePixels.rows);
        ASSERT_GT(level, 0) << result.out;
        // The best quality that fits: one level less compression does not fit.
        EXPECT_GT(sizeAtLevel(c.picture, level - 1), target) << result.out;
        break;
    case Fit::Smaller: {
        EXPECT_LT(outputPixels.columns, sourcePixels.columns);
        EXPECT_LT(outputPixels.rows, sourcePixels.rows);
        const std::string named = "shrunk to " + std::to_string(outputPixels.columns) + " x " +
                                  std::to_string(outputPixels.rows) + " to fit ";
        EXPECT_NE(result.out.find(named), std::string::npos) << result.out;
        // Scaled down in steps: not far smaller than the target asks for.
        EXPECT_GT(outputPixels.columns * outputPixels.rows * 4,
                  sourcePixels.columns * sourcePixels.rows * c.ofSource);
        break;
    }
    case Fit::AlreadyWithin:
        EXPECT_LE(fs::file_size(output), sourceSize);
        EXPECT_NE(result.out.find("source already within the size"), std::string::npos)
            << result.out;
        break;
    case Fit::Unreachable:
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TargetSizeTest,
    testing::Values(SizeCase{"jpegByLevel", "photo.jpg", 0.15, "", Fit::ByLevel},
                    SizeCase{"pngByLevel", "noise.png", 0.5, "", Fit::ByLevel},
                    SizeCase{"jpegSmaller", "photo.jpg", 0.005, "", Fit::Smaller},
                    SizeCase{"pngSmaller", "noise.png", 0.02, "", Fit::Smaller},
                    SizeCase{"alreadyWithin", "small.jpg", 0, "1M", Fit::AlreadyWithin},
                    SizeCase{"unreachable", "photo.jpg", 0, "100", Fit::Unreachable}),
    [](const testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

struct FittedGoalCase
{
    const char* name;
    std::vector<std::string> args; ///< the goal and the size rule or format, before the picture
    const char* extension;         ///< of the output written
    std::size_t longestEdge;       ///< the output's longer edge at most
    std::uint64_t maxBytes;        ///< the output's size at most; 0: any
};

class FittedGoalTest : public GoalModesTest, public testing::WithParamInterface<FittedGoalCase>
{
};

// A goal works on the picture as the size rule and the format make it.
TEST_P(FittedGoalTest, GoalReachedInTheFormatAndSizeAsked)
{
    const FittedGoalCase& c = GetParam();
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--out", m_out, m_pics + "photo.jpg"});
    const RunResult result = run(args);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    ASSERT_EQ(fixtures::entryCount(m_out), 1u);
    const fs::path output = fs::directory_iterator(m_out)->path();
    EXPECT_EQ(output.extension().string(), c.extension);
    const PixelSize pixels = pixelSize(output.string());
    EXPECT_LE(std::max(pixels.columns, pixels.rows), c.longestEdge);
    if (c.maxBytes > 0) {
        EXPECT_LE(fs::file_size(output), c.maxBytes);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FittedGoalTest,
    testing::Values(
        FittedGoalCase{
            "sizeAsWebp", {"--max-size", "6000", "--format", "webp"}, ".webp", 480, 6000},
        FittedGoalCase{
            "sizeOfResized", {"--max-size", "5000", "--long-edge", "200"}, ".jpg", 200, 5000},
        FittedGoalCase{"lookAsWebp", {"--similarity", "0.95", "--format", "webp"}, ".webp", 480, 0},
        FittedGoalCase{"lookOfResized", {"--similarity", "0.95", "--scale", "50"}, ".jpg", 240, 0}),
    [](const testing::TestParamInfo<FittedGoalCase>& info) { return info.param.name; });

struct SimilarityCase
{
    const char* name;
    const char* picture;
    const char* similarity;
    bool reachable;
    std::vector<std::string> args = {}; // a size rule
    // Where no level reaches it: the words saying what was written instead.
    const char* kept = "kept as it is: no level reaches";
};

class SameLookTest : public GoalModesTest, public testing::WithParamInterface<SimilarityCase>
{
};

TEST_P(SameLookTest, SmallestOutputThatLooksTheSame)
{
    const SimilarityCase& c = GetParam();
    const std::string source = m_pics + c.picture;
    const double goal = std::stod(c.similarity);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--similarity", c.similarity, "--out", m_out, source});
    const RunResult result = run(args);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    ASSERT_EQ(fixtures::entryCount(m_out), 1u);
    const std::string output = fs::directory_iterator(m_out)->path().string();
    const int level = static_cast<int>(numberAfter(result.out, "level"));
    const double reached = numberAfter(result.out, "similarity");

    // The estimate runs the same search.
    args.erase(args.end() - 3, args.end() - 1);
    args.insert(args.begin(), "--estimate");
    const RunResult estimate = run(args);
    ASSERT_EQ(estimate.exitCode, 0) << estimate.err;
    EXPECT_EQ(numberAfter(estimate.out, "level"), level) << estimate.out;

    EXPECT_GE(reached, goal) << result.out;
    if (!c.reachable) {
        // The source's own bytes, or its working copy made only smaller, are the one output
        // that looks the same; the line says which.
        EXPECT_NE(result.out.find(c.kept), std::string::npos) << result.out;
        EXPECT_EQ(fixtures::sameBytes(source, output), c.args.empty());
        if (!c.args.empty()) {
            EXPECT_LT(pixelSize(output).columns, pixelSize(source).columns);
        }
        return;
    }
    if (!c.args.empty()) {
        // Made smaller, the output is compared with the source made smaller.
        EXPECT_LT(pixelSize(output).columns, pixelSize(source).columns);
        return;
    }
    // Measured on its own, whole and through the image library, the output is as similar
    // within the tolerance of the sampled figure.
    EXPECT_GE(lumaSimilarity(source, output), goal - 0.005);
    if (level < 100) {
        // A harder level would fall below the goal, or save nothing.
        const RunResult harder = run({"--estimate", "--level", std::to_string(level + 1), source});
        const bool below = numberAfter(harder.out, "similarity") < goal;
        EXPECT_TRUE(below || sizeAtLevel(c.picture, level + 1) >= fs::file_size(output))
            << result.out << harder.out;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SameLookTest,
    testing::Values(SimilarityCase{"photo97", "photo.jpg", "0.97", true},
                    SimilarityCase{"photo90", "photo.jpg", "0.90", true},
                    SimilarityCase{"noisePng97", "noise.png", "0.97", true},
                    SimilarityCase{"gradient99", "gradient.png", "0.99", true},
                    SimilarityCase{"beyondEveryLevel", "photo.jpg", "0.9999", false},
                    // Past level 0 the resized picture reaches the look at a higher
                    // quality, smaller than the resized working copy.
                    SimilarityCase{
                        "resizedPastLevelZero", "photo.jpg", "0.95", true, {"--scale", "50"}}),
    [](const testing::TestParamInfo<SimilarityCase>& info) {
        return std::string(info.param.name);
    });

// A look level 0 falls short of, by however little, is reached past it at a higher quality, by an
// output smaller than the source, which the line names; the estimate finds the same.
TEST_F(GoalModesTest, LookBeyondLevelZeroIsReachedSmallerThanTheSource)
{
    const std::string source = m_pics + "photo.jpg";
    const RunResult levelZero = run({"--estimate", "--level", "0", source});
    ASSERT_EQ(levelZero.exitCode, 0) << levelZero.err;
    const double atLevelZero = numberAfter(levelZero.out, "similarity");
    ASSERT_GT(atLevelZero, 0) << levelZero.out;
    ASSERT_LT(atLevelZero, 0.999) << levelZero.out;
    char goal[16];
    std::snprintf(goal, sizeof goal, "%.4f", atLevelZero + (1 - atLevelZero) / 3);

    const RunResult result = run({"--similarity", goal, "--out", m_out, source});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    ASSERT_EQ(fixtures::entryCount(m_out), 1u);
    const std::string output = fs::directory_iterator(m_out)->path().string();
    EXPECT_GE(numberAfter(result.out, "similarity"), std::stod(goal)) << result.out;
    EXPECT_LT(fs::file_size(output), fs::file_size(source)) << result.out;
    const double quality = numberAfter(result.out, "past level 0: quality");
    EXPECT_GT(quality, 70) << result.out;
    EXPECT_LE(quality, 100) << result.out;

    const RunResult estimate = run({"--estimate", "--similarity", goal, source});
    ASSERT_EQ(estimate.exitCode, 0) << estimate.err;
    EXPECT_EQ(numberAfter(estimate.out, "past level 0: quality"), quality) << estimate.out;
    EXPECT_NE(estimate.out.find("-> about " + formatSize(fs::file_size(output)) + ","),
              std::string::npos)
        << estimate.out;
}

struct GoalUsageCase
{
    const char* name;
    std::vector<std::string> args;
    const char* text;
};

class GoalUsageTest : public GoalModesTest, public testing::WithParamInterface<GoalUsageCase>
{
};

TEST_P(GoalUsageTest, RefusedWithTheReason)
{
    const RunResult result = run(GetParam().args);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find(GetParam().text), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(m_out));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GoalUsageTest,
    testing::Values(
        GoalUsageCase{"zeroSize", {"--max-size", "0", "x.jpg"}, "number of bytes"},
        GoalUsageCase{"unknownUnit", {"--max-size", "20Q", "x.jpg"}, "number of bytes"},
        GoalUsageCase{"noNumber", {"--max-size=K", "x.jpg"}, "number of bytes"},
        GoalUsageCase{"similarityOne", {"--similarity", "1", "x.jpg"}, "between 0 and 1"},
        GoalUsageCase{"similarityText", {"--similarity=high", "x.jpg"}, "between 0 and 1"},
        GoalUsageCase{"twoGoals",
                      {"--max-size", "200K", "--similarity", "0.9", "x.jpg"},
                      "cannot be used together"},
        GoalUsageCase{"levelAndGoal",
                      {"--level", "5", "--similarity", "0.9", "x.jpg"},
                      "cannot be used together"},
        GoalUsageCase{
            "losslessAndLevel", {"--lossless", "--level", "5", "x.jpg"}, "cannot be used together"},
        GoalUsageCase{"targetAndLossless",
                      {"--max-size", "200K", "--lossless", "x.jpg"},
                      "cannot be used together"},
        GoalUsageCase{"losslessAndSimilarity",
                      {"--lossless", "--similarity", "0.9", "x.jpg"},
                      "cannot be used together"},
        GoalUsageCase{"losslessResized", {"--lossless", "--scale", "50", "x.jpg"}, "every pixel"},
        GoalUsageCase{"losslessInAFormat",
                      {"--lossless", "--format", "webp", "x.jpg"},
                      "leave out --format"}),
    [](const testing::TestParamInfo<GoalUsageCase>& info) { return std::string(info.param.name); });

} // namespace
