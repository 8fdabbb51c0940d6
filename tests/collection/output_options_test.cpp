#include "collection_fixture.h"
#include "core/text_utils.h"

#include <exiv2/exiv2.hpp>

#include <utility>
#include <vector>

namespace {

using OutputOptionsTest = CollectionFixture;

// Adds a 30 KB XMP packet to the picture: kept in outputs, unless the photo's information is
// stripped.
void addLargeXmp(const std::string& path)
{
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path);
    image->readMetadata();
    Exiv2::XmpData xmp;
    xmp["Xmp.dc.description"] = std::string(30000, 'd');
    image->setXmpData(xmp);
    image->writeMetadata();
}

// Changing an option forgets the sizes estimated with the old one; the new estimate is what the
// next run writes.
TEST_F(OutputOptionsTest, ChangedOptionRestartsEstimatesAndReachesTheRun)
{
    const std::string path = picture("tagged.jpg", 400, 300);
    addLargeXmp(path);
    m_collection->addPicture(q(path));
    ASSERT_TRUE(waitUntil([&] { return allLoaded() && allEstimated(); }));
    const std::uint32_t kept = recordAt(0).sizeByLevel[5];
    ASSERT_GT(kept, 30000u);

    OutputOptions strip;
    strip.stripMetadata = true;
    m_collection->setOutputOptions(strip);
    EXPECT_EQ(m_window.rows[0][3], estimating);
    ASSERT_TRUE(waitUntil([&] { return allEstimated(); }));
    const std::uint32_t stripped = recordAt(0).sizeByLevel[5];
    EXPECT_GT(stripped, 0u);
    EXPECT_LT(stripped + 30000, kept);
    EXPECT_EQ(m_window.rows[0][3], q(formatSize(stripped)));

    ASSERT_TRUE(runBatch());
    EXPECT_EQ(fileSize(m_folder + "tagged_brvyasuo.jpg"), stripped);
}

// Options changed while a picture is being estimated with the old ones: that size is neither
// cached nor shown, so every row ends with the size its picture has under the options now set.
TEST_F(OutputOptionsTest, EstimateWithReplacedOptionsIsNeitherCachedNorShown)
{
    useJobs(2);
    // The first picture is small, so its size comes while the second is still being estimated.
    for (int i = 0; i < 4; ++i) {
        const std::string path =
            i == 0 ? picture("t0.jpg", 200, 150)
                   : picture("t" + std::to_string(i) + ".jpg", 1600 + 20 * i, 1200);
        addLargeXmp(path);
        m_collection->addPicture(q(path));
    }
    ASSERT_TRUE(waitUntil([&] { return allLoaded() && allEstimated(); }));
    std::vector<std::uint32_t> kept;
    for (int i = 0; i < 4; ++i)
        kept.push_back(recordAt(i).sizeByLevel[5]);

    OutputOptions strip;
    strip.stripMetadata = true;
    QObject::connect(
        &m_collection->events(), &CollectionEvents::estimateReady, &m_collection->events(),
        [this] { m_gate.pass(); }, Qt::DirectConnection);
    bool changedBack = false;
    m_window.onEstimate = [&](int) {
        // The worker that sent this waits; the other is still on its stripped estimate.
        if (!std::exchange(changedBack, true))
            m_collection->setOutputOptions(OutputOptions{});
        m_gate.open();
    };
    const qsizetype start = m_window.events.size();
    m_collection->setOutputOptions(strip);
    ASSERT_TRUE(waitUntil([&] { return changedBack && allEstimated(); }));

    // One stripped size was shown before the change, then the four made without stripping.
    EXPECT_EQ(m_window.events.mid(start).filter(QStringLiteral("size ")).size(), 5);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(recordAt(i).sizeByLevel[5], kept[i]) << i;
        EXPECT_EQ(m_window.rows[i][3], q(formatSize(kept[i]))) << i;
    }
}

} // namespace
