// Starts the way the programs do, with the huge-page restart first, then starts the updater
// beside it. Prints "restarted" when this process is the restarted one (the huge-page setting was
// in its start-up environment), else "not restarted"; exits 0 when the updater started.

#include "core/huge_pages.h"
#include "online/update_check.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

bool startedWithHugePages()
{
    // The environment block the process was started with, unchanged by later setenv calls. The
    // C library may cut its copy of GLIBC_TUNABLES into pieces there while reading it, so the
    // setting is looked for anywhere in the block.
    std::ifstream environment("/proc/self/environ", std::ios::binary);
    const std::string block{std::istreambuf_iterator<char>(environment),
                            std::istreambuf_iterator<char>()};
    return block.find("glibc.malloc.hugetlb=1") != std::string::npos;
}

} // namespace

int main(int, char** argv)
{
    restartWithHugePageMemory(argv);
    std::puts(startedWithHugePages() ? "restarted" : "not restarted");
    std::fflush(stdout);
    return LaunchUpdater() ? 0 : 1;
}
