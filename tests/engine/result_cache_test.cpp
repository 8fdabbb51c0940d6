/*
 * Checks a cache of output files: that its key follows what the result depends on, and that old
 * results are dropped once the bytes held pass a bound. Each key test takes a key, applies one
 * change and takes it again. The bound tests fill a 3000-byte cache through a helper that gives
 * files made-up dates, because eviction goes by how recently a result was used.
 */
#include "engine/result_cache.h"

#include "tests/support/fixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace {

struct KeyChange
{
    const char* name;
    std::function<void(PictureItem&, int&, OutputOptions&)> change;
};

class ResultCacheKeyTest : public testing::TestWithParam<KeyChange>
{
protected:
    fixtures::TempDir m_folder;
};

TEST_P(ResultCacheKeyTest, EveryInputOfTheResultChangesTheKey)
{
    const std::string source = m_folder.path() + "photo.jpg";
    fixtures::writeBytes(source, "first content");
    PictureItem item = buildPictureItem(source);
    int level = 40;
    OutputOptions options;
    const std::string before = ResultCache::keyOf(item, level, options);
    EXPECT_EQ(ResultCache::keyOf(item, level, options), before);

    GetParam().change(item, level, options);

    EXPECT_NE(ResultCache::keyOf(item, level, options), before);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ResultCacheKeyTest,
    testing::Values(
        KeyChange{"Level", [](PictureItem&, int& level, OutputOptions&) { level = 41; }},
        KeyChange{"StripMetadata",
                  [](PictureItem&, int&, OutputOptions& options) { options.stripMetadata = true; }},
        KeyChange{"KeepFileDate",
                  [](PictureItem&, int&, OutputOptions& options) { options.keepFileDate = true; }},
        KeyChange{"SourceRewritten",
                  [](PictureItem& item, int&, OutputOptions&) {
                      // The item is not rebuilt, so the key has to follow the file on disk at the
                      // time of the call. The length changes too, from 13 to 21 bytes.
                      fixtures::writeBytes(item.sourcePath, "other content, longer");
                  }},
        KeyChange{"SourceTouched",
                  [](PictureItem& item, int&, OutputOptions&) {
                      fs::last_write_time(item.sourcePath, fs::last_write_time(item.sourcePath) -
                                                               std::chrono::hours(1));
                  }},
        KeyChange{"OtherPicture",
                  [](PictureItem& item, int&, OutputOptions&) {
                      const std::string other = item.sourcePath + ".copy.jpg";
                      fs::copy_file(item.sourcePath, other);
                      // With content and date equal, the path is what tells the two pictures
                      // apart.
                      fs::last_write_time(other, fs::last_write_time(item.sourcePath));
                      item = buildPictureItem(other);
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

class ResultCacheBoundTest : public testing::Test
{
protected:
    fixtures::TempDir m_folder;
    // Declared after m_folder, whose path its initialiser reads.
    ResultCache m_cache{m_folder.path() + "cache/", 3000};
    // Four stores bring this to 56 minutes ago, so a use dated now ranks as more recent than the
    // stored files.
    fs::file_time_type m_clock = fs::file_time_type::clock::now() - std::chrono::hours(1);

    /// Stores bytes under key as made a minute after the one stored before.
    void store(const std::string& key, std::size_t bytes)
    {
        const std::string made = m_cache.newFile(key);
        fixtures::writeBytes(made, std::string(bytes, 'x'));
        m_clock += std::chrono::minutes(1);
        // Dated before the hand-over, so that the cache is not given the real time of writing.
        fs::last_write_time(made, m_clock);
        EXPECT_EQ(m_cache.store(key, made), m_cache.folder() + key);
    }
};

TEST_F(ResultCacheBoundTest, ResultsUsedLongestAgoGoFirst)
{
    store("a.jpg", 1000);
    store("b.jpg", 1000);
    store("c.jpg", 1000);
    EXPECT_EQ(m_cache.bytesHeld(), 3000u);
    // Looking a result up counts as a use.
    EXPECT_FALSE(m_cache.find("a.jpg").empty());

    // This would make 4000 bytes, so one result must go: b.jpg, as a.jpg was stored earlier but
    // has just been used.
    store("d.jpg", 1000);

    EXPECT_EQ(m_cache.bytesHeld(), 3000u);
    EXPECT_TRUE(m_cache.find("b.jpg").empty());
    EXPECT_FALSE(m_cache.find("a.jpg").empty());
    EXPECT_FALSE(m_cache.find("c.jpg").empty());
    EXPECT_FALSE(m_cache.find("d.jpg").empty());
}

TEST_F(ResultCacheBoundTest, NewResultLargerThanTheBoundStaysAlone)
{
    store("a.jpg", 1000);
    store("b.png", 1000);

    // Dropping both older results still leaves 5000 bytes against a bound of 3000; the newest is
    // kept even so.
    store("huge.png", 5000);

    EXPECT_EQ(m_cache.bytesHeld(), 5000u);
    EXPECT_FALSE(m_cache.find("huge.png").empty());
    EXPECT_TRUE(m_cache.find("a.jpg").empty());
}

} // namespace
