#include "engine/image_ops.h"
#include "tests/support/fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>

// Every test process gets its own profile, so no test reads or writes the real user's data.
int main(int argc, char** argv)
{
    fixtures::TempDir profile;
    ::setenv("HOME", profile.path().c_str(), 1);
    ::setenv("XDG_DATA_HOME", (profile.path() + "data").c_str(), 1);
    initImageLibrary();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
