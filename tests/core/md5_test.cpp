/*
 * Compares md5Hex with published digests in lower case, then checks that HexCase::Upper changes
 * only the letters of the digest.
 */
#include "core/md5.h"

#include <gtest/gtest.h>

struct DigestCase
{
    const char* input;
    const char* expected;
};

class Md5Test : public ::testing::TestWithParam<DigestCase>
{
};

// The test suite of RFC 1321.
TEST_P(Md5Test, MatchesReferenceDigest)
{
    EXPECT_EQ(md5Hex(GetParam().input, HexCase::Lower), GetParam().expected);
}

// The inputs run from empty to 80 characters. The last one exceeds MD5's 64-byte block, so it is
// the case that carries state from one block into the next.
INSTANTIATE_TEST_SUITE_P(
    Rfc1321, Md5Test,
    ::testing::Values(
        DigestCase{"", "d41d8cd98f00b204e9800998ecf8427e"},
        DigestCase{"a", "0cc175b9c0f1b6a831c399e269772661"},
        DigestCase{"abc", "900150983cd24fb0d6963f7d28e17f72"},
        DigestCase{"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        DigestCase{"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        DigestCase{
            "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
            "57edf4a22be3c955ac49da2e2107b67a"}));

TEST(Md5CaseTest, UpperCaseDigits)
{
    // Same digest as the "abc" row above.
    EXPECT_EQ(md5Hex("abc", HexCase::Upper), "900150983CD24FB0D6963F7D28E17F72");
}
