#include "online/update_check.h"

#include "core/app_info.h"

#include <signal.h>
#include <spawn.h>
#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <system_error>

extern char** environ;

namespace {

struct SpawnAttrDeleter
{
    void operator()(posix_spawnattr_t* attr) const
    {
        posix_spawnattr_destroy(attr);
        delete attr;
    }
};

std::unique_ptr<posix_spawnattr_t, SpawnAttrDeleter> detachedSpawnAttributes()
{
    auto attr = std::make_unique<posix_spawnattr_t>();
    if (posix_spawnattr_init(attr.get()) != 0) {
        return nullptr;
    }
    std::unique_ptr<posix_spawnattr_t, SpawnAttrDeleter> owned(attr.release());
    // Its own session, so the updater outlives this program and its terminal; signals as new.
    sigset_t noSignals;
    sigemptyset(&noSignals);
    posix_spawnattr_setsigmask(owned.get(), &noSignals);
    posix_spawnattr_setflags(owned.get(), POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK);
    return owned;
}

} // namespace

void LaunchUpdater()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return;
    }
    const std::string program = (self.parent_path() / "AutoUpdate.exe").string();
    const AppInfoRecord& info = AppInfo();
    std::string prover = info.prover;
    std::string versionInfo = info.versionInfo;
    // Each value is one argument as it stands: no shell ever sees them.
    char* argv[] = {const_cast<char*>(program.c_str()), prover.data(), versionInfo.data(), nullptr};
    const auto attr = detachedSpawnAttributes();
    if (!attr) {
        return;
    }
    pid_t child = 0;
    posix_spawn(&child, program.c_str(), nullptr, attr.get(), argv, environ);
}
