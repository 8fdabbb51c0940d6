#include "collection_fixture.h"
#include "core/text_utils.h"

#include <exiv2/exiv2.hpp>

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
    const std::uint32_t kept = m_collection->estimator().job(0).sizeByLevel[5];
    ASSERT_GT(kept, 30000u);

    OutputOptions strip;
    strip.stripMetadata = true;
    m_collection->setOutputOptions(strip);
    EXPECT_EQ(m_window.rows[0][3], estimating);
    ASSERT_TRUE(waitUntil([&] { return allEstimated(); }));
    const std::uint32_t stripped = m_collection->estimator().job(0).sizeByLevel[5];
    EXPECT_GT(stripped, 0u);
    EXPECT_LT(stripped + 30000, kept);
    EXPECT_EQ(m_window.rows[0][3], q(formatSize(stripped)));

    const int hides = m_window.hides;
    m_collection->startBatch(m_window.batch);
    ASSERT_TRUE(waitUntil([&] { return m_window.hides > hides && idle(); }));
    EXPECT_EQ(fileSize(m_folder + "tagged_brvyasuo.jpg"), stripped);
}

} // namespace
