#include "core/huge_pages.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

// A picture is decoded into buffers of tens to hundreds of megabytes that are filled once and
// freed. With 4 KiB pages the page faults on them take a large share of the time of a big picture
// (over half of it for a 16-megapixel WebP on a virtual machine). glibc uses huge pages for its
// allocations only when a tunable says so, and tunables are read when a process starts, so the
// program replaces itself once with the tunable set. A setting the user chose is left alone, which
// also ends the restart.
void restartWithHugePageMemory(char** argv)
{
    const char* current = std::getenv("GLIBC_TUNABLES");
    std::string tunables = current != nullptr ? current : "";
    if (tunables.find("glibc.malloc.hugetlb") != std::string::npos) {
        return;
    }
    tunables += tunables.empty() ? "glibc.malloc.hugetlb=1" : ":glibc.malloc.hugetlb=1";
    if (::setenv("GLIBC_TUNABLES", tunables.c_str(), 1) != 0) {
        return;
    }
    ::execv("/proc/self/exe", argv);
}
