#include "online/update_check.h"

#include "core/app_info.h"

#include <signal.h>
#include <spawn.h>
#include <sys/types.h>

#include <filesystem>
#include <system_error>

extern char** environ;

namespace {

/// Spawn attributes for a detached child: a session of its own, so the updater outlives this
/// program and its terminal, and no blocked signals inherited.
class DetachedSpawnAttributes
{
public:
    DetachedSpawnAttributes() : m_initialised(posix_spawnattr_init(&m_attributes) == 0)
    {
        if (!m_initialised) {
            return;
        }
        sigset_t noSignals;
        sigemptyset(&noSignals);
        m_valid = posix_spawnattr_setsigmask(&m_attributes, &noSignals) == 0 &&
                  posix_spawnattr_setflags(&m_attributes,
                                           POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK) == 0;
    }
    ~DetachedSpawnAttributes()
    {
        if (m_initialised) {
            posix_spawnattr_destroy(&m_attributes);
        }
    }
    DetachedSpawnAttributes(const DetachedSpawnAttributes&) = delete;
    DetachedSpawnAttributes& operator=(const DetachedSpawnAttributes&) = delete;

    /// Null when they could not be set up.
    const posix_spawnattr_t* get() const { return m_valid ? &m_attributes : nullptr; }

private:
    posix_spawnattr_t m_attributes{};
    bool m_initialised;
    bool m_valid = false;
};

} // namespace

bool LaunchUpdater()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return false;
    }
    const DetachedSpawnAttributes attributes;
    if (attributes.get() == nullptr) {
        return false;
    }
    std::string program = (self.parent_path() / "AutoUpdate.exe").string();
    const AppInfoRecord& info = AppInfo();
    std::string prover = info.prover;
    std::string versionInfo = info.versionInfo;
    // Each value is one argument as it stands: no shell ever sees them.
    char* argv[] = {program.data(), prover.data(), versionInfo.data(), nullptr};
    pid_t child = 0;
    // The C library reports a program that cannot be run (missing, not executable) here, and
    // has already collected the child that failed.
    return posix_spawn(&child, program.c_str(), nullptr, attributes.get(), argv, environ) == 0;
}
