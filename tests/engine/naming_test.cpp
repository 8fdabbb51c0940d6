/*
 * Checks how names are derived from a source path: whether its extension can be read, which
 * output, work and preview names an item gets, and which free name is picked in a folder that
 * already holds files. The larger tests are tables of cases run through value-parameterised
 * suites, with a PrintTo overload so that a failure shows the case by name. The extension and item
 * tests work on path text alone and create no such files. The unique name tests fill a fresh
 * temporary folder, because there the answer depends on what is on disk.
 */
#include "engine/formats.h"
#include "engine/output_names.h"
#include "engine/picture_item.h"

#include "core/app_folders.h"
#include "tests/support/fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

TEST(FormatsTest, TableHoldsTheDistinctExtensions)
{
    // Pins the size of the table, so adding or removing a format has to change this number as
    // well.
    EXPECT_EQ(supportedFormats().size(), 101u);
}

struct ExtensionCase
{
    const char* path;
    bool supported;
};

// GoogleTest finds this overload through the namespace of its argument, so it has to stay beside
// the type. Without it a failing case would be printed as raw bytes.
void PrintTo(const ExtensionCase& c, std::ostream* os)
{
    *os << c.path;
}

class ExtensionTest : public testing::TestWithParam<ExtensionCase>
{
};

TEST_P(ExtensionTest, ExactLowerCasedLookup)
{
    // What counts is the text after the last dot of the last path component, in lower case.
    // "/p/a.b.Jpeg" gives "jpeg" and passes, while "/p.png/noext" has no extension although its
    // folder name has a dot. "/p/.png" counts as a PNG, unlike in std::filesystem, where such a
    // name has no extension.
    EXPECT_EQ(isSupportedExtension(GetParam().path), GetParam().supported);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ExtensionTest,
    testing::Values(ExtensionCase{"/p/Picture.TIFF", true},
                    // Common spellings of TIFF and JPEG names.
                    ExtensionCase{"/p/picture.tif", true}, ExtensionCase{"/p/SCAN.TIF", true},
                    ExtensionCase{"/p/a.jpe", true}, ExtensionCase{"/p/a.JFIF", true},
                    ExtensionCase{"/p/a.jif", true}, ExtensionCase{"/p/drawing.svg", true},
                    // Read by the library through libheif.
                    ExtensionCase{"/p/IMG_2.HEIC", true}, ExtensionCase{"/p/a.avif", true},
                    // Readable only through an external program, which the
                    // library may never start.
                    ExtensionCase{"/p/doc.pdf", false}, ExtensionCase{"/p/doc.epdf", false},
                    ExtensionCase{"/p/page.ps", false}, ExtensionCase{"/p/Logo.EPS", false},
                    ExtensionCase{"/p/a.epsf", false}, ExtensionCase{"/p/a.epsi", false},
                    ExtensionCase{"/p/a.ept", false}, ExtensionCase{"/p/raw.dng", false},
                    ExtensionCase{"/p/IMG_1.CR2", false}, ExtensionCase{"/p/a.crw", false},
                    ExtensionCase{"/p/DSC_1.NEF", false}, ExtensionCase{"/p/a.arw", false},
                    ExtensionCase{"/p/a.raw", false}, ExtensionCase{"/p/a.mrw", false},
                    ExtensionCase{"/p/a.orf", false}, ExtensionCase{"/p/a.pef", false},
                    ExtensionCase{"/p/a.x3f", false}, ExtensionCase{"/p/plan.dxf", false},
                    ExtensionCase{"/p/a.cgm", false}, ExtensionCase{"/p/a.fig", false},
                    ExtensionCase{"/p/a.hpgl", false}, ExtensionCase{"/p/a.gplt", false},
                    ExtensionCase{"/p/index.html", false}, ExtensionCase{"/p/a.bpg", false},
                    ExtensionCase{"/p/map.sid", false}, ExtensionCase{"/p/icon.PNG8", true},
                    ExtensionCase{"/p/a.b.Jpeg", true}, ExtensionCase{"/p/noext", false},
                    ExtensionCase{"/p.png/noext", false}, ExtensionCase{"/p/trailing.", false},
                    ExtensionCase{"/p/.png", true}));

// One file name with the fields buildPictureItem has to derive from it. An unsupported file gets
// an empty outputName but keeps its own name as workName, as "doc.pdf" does.
struct ItemCase
{
    const char* fileName;
    bool supported;
    int isPng;
    const char* extension;
    const char* outputName;
    const char* workName;
};

void PrintTo(const ItemCase& c, std::ostream* os)
{
    *os << c.fileName;
}

class BuildItemTest : public testing::TestWithParam<ItemCase>
{
};

TEST_P(BuildItemTest, DerivesNamesFromThePath)
{
    const ItemCase& c = GetParam();
    // No such file is created, so the names must come from the path text, and the sizes and
    // isLoaded must still hold their initial values.
    const PictureItem item = buildPictureItem("/pics/" + std::string(c.fileName));
    EXPECT_EQ(item.sourcePath, "/pics/" + std::string(c.fileName));
    EXPECT_EQ(item.fileName, c.fileName);
    EXPECT_EQ(item.isSupported, c.supported);
    EXPECT_EQ(item.isPng, c.isPng);
    EXPECT_EQ(item.extension, c.extension);
    EXPECT_EQ(item.outputName, c.outputName);
    EXPECT_EQ(item.workPath, GetZipFolder() + c.workName);
    // With a start position of 0, rfind can match only at the very beginning, so 0 means that the
    // path lies in the thumb folder. The rest of the name is left open because it differs from
    // call to call.
    EXPECT_EQ(item.previewPath.rfind(GetThumbFolder(), 0), 0u);
    EXPECT_FALSE(item.isLoaded);
    EXPECT_EQ(item.width, 0u);
    EXPECT_EQ(item.originalSize, 0u);
    EXPECT_EQ(item.compressedSize, 0u);
}

// A PNG keeps its spelling in the work folder ("B.PNG") while its output name is lower-cased
// ("B.png"). The other supported formats become ".jpg" in both names, "icon.png8" among them,
// since its isPng is 0.
INSTANTIATE_TEST_SUITE_P(
    Names, BuildItemTest,
    testing::Values(ItemCase{"B.PNG", true, 1, "png", "B.png", "B.PNG"},
                    ItemCase{"c.JPEG", true, 0, "jpeg", "c.jpg", "c.jpg"},
                    ItemCase{"scan.bmp", true, 0, "bmp", "scan.jpg", "scan.jpg"},
                    ItemCase{"anim.gif", true, 0, "gif", "anim.jpg", "anim.jpg"},
                    ItemCase{"icon.png8", true, 0, "png8", "icon.jpg", "icon.jpg"},
                    ItemCase{"my.photo.jpg", true, 0, "jpg", "my.photo.jpg", "my.photo.jpg"},
                    ItemCase{"README", false, 0, "", "", "README"},
                    ItemCase{"old.tif", true, 0, "tif", "old.jpg", "old.jpg"},
                    ItemCase{"cam.JFIF", true, 0, "jfif", "cam.jpg", "cam.jpg"},
                    ItemCase{"doc.pdf", false, 0, "pdf", "", "doc.pdf"}));

// This plain test can share the suite's name because the parameterised cases are registered under
// their prefix, as Names/BuildItemTest.
TEST(BuildItemTest, PreviewNamesStayDistinctUnderThreads)
{
    constexpr int perThread = 300;
    std::vector<std::vector<std::string>> previews(4);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < previews.size(); ++t) {
        // Each thread appends to its own inner list, and the outer vector got its four lists
        // before the threads started, so no lock is needed.
        threads.emplace_back([&previews, t] {
            for (int i = 0; i < perThread; ++i) {
                previews[t].push_back(buildPictureItem("/pics/a.png").previewPath);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // Four threads make 300 calls each for the same path. A single repeated preview name would
    // leave the set with fewer than 1200 entries.
    std::set<std::string> distinct;
    for (const auto& list : previews) {
        distinct.insert(list.begin(), list.end());
    }
    EXPECT_EQ(distinct.size(), previews.size() * perThread);
}

struct UniqueCase
{
    const char* name;
    std::vector<std::string> existing;
    const char* expected;
};

void PrintTo(const UniqueCase& c, std::ostream* os)
{
    *os << c.name << " with " << c.existing.size() << " taken";
}

class UniqueNameTest : public testing::TestWithParam<UniqueCase>
{
};

TEST_P(UniqueNameTest, FirstFreeCandidate)
{
    fixtures::TempDir dir;
    for (const std::string& name : GetParam().existing) {
        // The name is appended directly, so dir.path() has to end with a slash.
        fixtures::writeBytes(dir.path() + name, "x");
    }
    EXPECT_EQ(uniqueName(dir.path(), GetParam().name), GetParam().expected);
}

// The candidates are tried in order: the name itself, the name with the suffix before its
// extension, then the suffix with a counter from 0. The first gap wins, so a taken "(0)" does not
// matter while the bare suffix is free. The last case needs a file system that tells "photo.JPG"
// from "photo.jpg".
INSTANTIATE_TEST_SUITE_P(
    Candidates, UniqueNameTest,
    testing::Values(
        UniqueCase{"scan.jpg", {"scan.bmp"}, "scan.jpg"},
        UniqueCase{"a.png", {"a.png"}, "a_brvyasuo.png"},
        UniqueCase{"a.png", {"a.png", "a_brvyasuo.png"}, "a_brvyasuo(0).png"},
        UniqueCase{"a.png", {"a.png", "a_brvyasuo.png", "a_brvyasuo(0).png"}, "a_brvyasuo(1).png"},
        UniqueCase{"a.png", {"a.png", "a_brvyasuo(0).png"}, "a_brvyasuo.png"},
        UniqueCase{"my_photo.png", {"my_photo.png"}, "my_photo_brvyasuo.png"},
        UniqueCase{
            "my_photo.png", {"my_photo.png", "my_photo_brvyasuo.png"}, "my_photo_brvyasuo(0).png"},
        UniqueCase{"photo.jpg", {"photo.JPG"}, "photo.jpg"}));

TEST(UniqueNameTest, AnyEntryCountsAsTaken)
{
    fixtures::TempDir dir;
    // The link points at nothing, so an existence check that follows links would call "a.png"
    // free. The entry itself has to count, and so does the folder made next.
    fs::create_symlink(dir.path() + "nowhere.png", dir.path() + "a.png");
    fs::create_directory(dir.path() + "a_brvyasuo.png");
    EXPECT_EQ(uniqueName(dir.path(), "a.png"), "a_brvyasuo(0).png");
    // Had anything been written through the link, its target would now exist.
    EXPECT_FALSE(fs::exists(dir.path() + "nowhere.png"));
}

TEST(UniqueNameTest, AllThousandCandidatesTakenIsAnError)
{
    fixtures::TempDir dir;
    // Index 0 is the plain name and index 1 the bare suffix, so the counter is the index less 2.
    // The last of the thousand, index 999, is therefore "(997)".
    for (int k = 0; k < uniqueNameCandidates; ++k) {
        fixtures::writeBytes(dir.path() + candidateName("a.png", k), "x");
    }
    EXPECT_EQ(candidateName("a.png", uniqueNameCandidates - 1), "a_brvyasuo(997).png");
    EXPECT_THROW(uniqueName(dir.path(), "a.png"), NoFreeNameError);
    // With the last candidate alone freed, the search has to go through all the others and must
    // not stop one short.
    fs::remove(dir.path() + "a_brvyasuo(997).png");
    EXPECT_EQ(uniqueName(dir.path(), "a.png"), "a_brvyasuo(997).png");
}

} // namespace
