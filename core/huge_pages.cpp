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
//
// The changed GLIBC_TUNABLES is needed only while the C library starts; left in place, it would be
// inherited by everything the program starts (a file manager, the browser, the updater). So the
// user's own value travels across the restart in a variable of ours and is put back at once.

namespace {

const char* const kTunables = "GLIBC_TUNABLES";
// Set only across the restart: "=" and the user's value, or empty when the user had none.
const char* const kUserTunables = "BRV_USER_GLIBC_TUNABLES";
const char* const kHugePages = "glibc.malloc.hugetlb";

void restoreUserTunables(const std::string& saved)
{
    if (saved.empty()) {
        ::unsetenv(kTunables);
    } else {
        ::setenv(kTunables, saved.c_str() + 1, 1);
    }
    ::unsetenv(kUserTunables);
}

} // namespace

void restartWithHugePageMemory(char** argv)
{
    if (const char* saved = std::getenv(kUserTunables)) {
        restoreUserTunables(saved);
        return;
    }
    const char* current = std::getenv(kTunables);
    const std::string user = current != nullptr ? current : "";
    if (user.find(kHugePages) != std::string::npos) {
        return;
    }
    const std::string saved = current != nullptr ? "=" + user : "";
    const std::string tunables = user + (user.empty() ? "" : ":") + kHugePages + "=1";
    if (::setenv(kUserTunables, saved.c_str(), 1) == 0 &&
        ::setenv(kTunables, tunables.c_str(), 1) == 0) {
        ::execv("/proc/self/exe", argv);
    }
    // No restart: this process goes on without huge pages and with the user's environment.
    restoreUserTunables(saved);
}
