#include "core/app_folders.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string homeFolder()
{
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        return home;
    }
    long bufferSize = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(bufferSize > 0 ? static_cast<std::size_t>(bufferSize) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] == '/') {
        return found->pw_dir;
    }
    return {};
}

// XDG_DATA_HOME counts only when absolute; without any home the temporary folder keeps the
// scratch files out of the working directory.
std::string dataHome()
{
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
        return xdg;
    }
    if (const std::string home = homeFolder(); !home.empty()) {
        return home + "/.local/share";
    }
    std::error_code error;
    const fs::path temp = fs::temp_directory_path(error);
    return error ? std::string("/tmp") : temp.string();
}

} // namespace

std::string GetAppFolder()
{
    std::error_code error;
    const std::string exe = fs::read_symlink("/proc/self/exe", error).string();
    const auto slash = exe.rfind('/');
    return error || slash == std::string::npos ? std::string() : exe.substr(0, slash);
}

std::string GetUserDataFolder()
{
    std::string folder = dataHome();
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder + "/BrvPicCompressor/";
}

std::string GetThumbFolder()
{
    return GetUserDataFolder() + "thumb/";
}

std::string GetZipFolder()
{
    return GetUserDataFolder() + "zip/";
}

void SetWorkingDirToAppFolder()
{
    const std::string folder = GetAppFolder();
    if (!folder.empty()) {
        std::error_code ignored;
        fs::current_path(folder + "/", ignored);
    }
}

void EnsureAppFolders()
{
    // The data home itself may be missing on a fresh profile, so the whole chain is created.
    for (const std::string& folder : {GetUserDataFolder(), GetThumbFolder(), GetZipFolder()}) {
        std::error_code ignored;
        if (!fs::exists(fs::symlink_status(folder, ignored))) {
            fs::create_directories(folder, ignored);
        }
    }
}

namespace {

// Removes everything inside the folder, never the folder itself or what links inside point to.
void emptyFolder(const std::string& folder)
{
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code ignored;
        fs::remove_all(it->path(), ignored);
    }
}

} // namespace

ScratchFoldersLease::ScratchFoldersLease()
{
    EnsureAppFolders();
    // Close-on-exec: a program this one starts (the updater, a file manager) must not keep the
    // lock after this instance has gone.
    m_lock = ::open((GetUserDataFolder() + "scratch.lock").c_str(),
                    O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_lock < 0) {
        return;
    }
    // Alone when the lock can be had exclusively. Turning it into a shared one afterwards is not
    // atomic, but nothing of this instance is in the folders yet, so another start that cleans
    // in between removes only leftovers.
    if (::flock(m_lock, LOCK_EX | LOCK_NB) == 0) {
        emptyFolder(GetZipFolder());
        emptyFolder(GetThumbFolder());
        m_cleaned = true;
    }
    ::flock(m_lock, LOCK_SH);
}

ScratchFoldersLease::~ScratchFoldersLease()
{
    if (m_lock >= 0) {
        ::close(m_lock);
    }
}
