/*
 * Checks how a raw disk serial is decoded, which serial files are found in a sysfs-like tree, and
 * how a CPU identity and a serial become one machine ID. Decoding runs from a table of byte
 * strings, and the file search works on a temporary tree. The ID tests rebuild the digest by hand
 * for fixed inputs, then compare this machine's ID with the same steps done one by one, so they
 * need no known hardware.
 */
#include "core/machine_id.h"

#include "core/md5.h"
#include "tests/support/fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

namespace fs = std::filesystem;

struct SerialCase
{
    const char* name;
    std::string raw;
    const char* expected;
};

/// Names the case in test output instead of dumping its bytes.
void PrintTo(const SerialCase& c, std::ostream* os)
{
    *os << c.name;
}

// The instantiated suite is called Cases/DiskSerialTest, so the plain TEST below can share the
// name without mixing fixture classes.
class DiskSerialTest : public ::testing::TestWithParam<SerialCase>
{
};

TEST_P(DiskSerialTest, Decodes)
{
    EXPECT_EQ(DecodeDiskSerial(GetParam().raw), GetParam().expected);
}

// Text that reads as hex is decoded first, then neighbours swap: "3132" gives "12", then "21".
// Trimming comes after the swap: " WD1 " turns into "W 1D " and then "W 1D", where trimming first
// would give "DW1". The literal with \x01 is split because the escape would otherwise take in the
// following C.
INSTANTIATE_TEST_SUITE_P(
    Cases, DiskSerialTest,
    ::testing::Values(SerialCase{"HexDigitsDecodeThenFlip", "3132", "21"},
                      SerialCase{"UpperCaseHex", "4A4B", "KJ"},
                      SerialCase{"TextFlips", "WD-ABC1", "DWA-CB1"},
                      SerialCase{"LeadingPunctuationMeansEmpty", "x-", ""},
                      SerialCase{"UnpairedLastCharacterStays", "ABCDEFG", "BADCFEG"},
                      SerialCase{"UnpairedHexDigitDropped", "41424", "BA"},
                      SerialCase{"WhitespaceIsZeroInHex", "2041 ", "A"},
                      SerialCase{"ZeroByteEndsHexText", "414200434445", "BA"},
                      SerialCase{"UnprintableHexByteFallsBackToText", "0102", "1020"},
                      SerialCase{"OuterWhitespaceRemoved", " WD1 ", "W 1D"},
                      SerialCase{"UnprintableTextMeansEmpty",
                                 std::string("AB\x01"
                                             "C"),
                                 ""},
                      SerialCase{"NonAsciiMeansEmpty", "AB\xC3\xA9", ""},
                      SerialCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// 300 letters keep 255 after flipping.
TEST(DiskSerialTest, LongSerialIsCut)
{
    EXPECT_EQ(DecodeDiskSerial(std::string(300, 'Z')), std::string(255, 'Z'));
}

TEST(DiskSerialFilesTest, FirstDisksByNameWithoutDuplicates)
{
    fixtures::TempDir sys;
    const fs::path root = sys.path();
    auto touch = [](const fs::path& file) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "S\n";
    };
    // A disk without a serial file must not show up in the result.
    fs::create_directories(root / "block" / "loop0");
    touch(root / "block" / "vdb" / "serial");
    touch(root / "block" / "sda" / "device" / "serial");
    touch(root / "class" / "nvme" / "nvme0" / "serial");
    touch(root / "class" / "nvme" / "nvme1" / "serial");
    fs::create_directories(root / "block" / "nvme0n1");
    // nvme0's serial can now be reached through block and through class; only the block path is
    // expected. Every file holds the same text, so duplicates are told by file, not by content.
    fs::create_directory_symlink(root / "class" / "nvme" / "nvme0",
                                 root / "block" / "nvme0n1" / "device");

    const std::vector<std::string> expected = {
        (root / "block" / "nvme0n1" / "device" / "serial").string(),
        (root / "block" / "sda" / "device" / "serial").string(),
        (root / "block" / "vdb" / "serial").string(),
        (root / "class" / "nvme" / "nvme1" / "serial").string(),
    };
    EXPECT_EQ(FindDiskSerialFiles(sys.path()), expected);
    EXPECT_TRUE(FindDiskSerialFiles(sys.path() + "missing").empty());
}

TEST(MachineIdTest, CpuIdentityIsHex)
{
#if defined(__x86_64__) || defined(__i386__)
    // Four 32-bit values at eight digits each would fill these 32 characters; no separators are
    // allowed.
    EXPECT_TRUE(std::regex_match(GetCpuIdString(), std::regex("[0-9A-F]{32}")));
#else
    EXPECT_EQ(GetCpuIdString(), "");
#endif
}

TEST(MachineIdTest, FramedDigestInFourGroups)
{
    // Adjacent literals join at compile time, so the prefix and suffix macros must be string
    // literals.
    const std::string digest = md5Hex(BRV_MACHINE_ID_PREFIX "CPU"
                                                            "SERIAL" BRV_MACHINE_ID_SUFFIX,
                                      HexCase::Lower);
    // Stops here on a short digest, since substr throws when its start lies past the end.
    ASSERT_EQ(digest.size(), 32u);
    EXPECT_EQ(MachineIdFrom("CPU", "SERIAL"), digest.substr(0, 8) + "-" + digest.substr(8, 8) +
                                                  "-" + digest.substr(16, 8) + "-" +
                                                  digest.substr(24, 8));
    EXPECT_NE(MachineIdFrom("CPU", "SERIAL"), MachineIdFrom("CPU", "SERIAL2"));
    EXPECT_NE(MachineIdFrom("CPU", "SERIAL"), MachineIdFrom("CPU2", "SERIAL"));
}

TEST(MachineIdTest, ThisMachineIsStable)
{
    const std::string id = ComputeMachineId();
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{8}(-[0-9a-f]{8}){3}"))) << id;
    EXPECT_EQ(id, ComputeMachineId());
    EXPECT_EQ(id, MachineIdFrom(GetCpuIdString(), GetDiskSerial(0)));
}
