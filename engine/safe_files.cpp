/*
 * Creates and publishes files without replacing existing ones, and ties descriptors and temporary
 * files to a scope. A caller fills a file from createTempFile() and passes it to publishFile(),
 * which gives it its final name. The system refuses a taken name in the same step that would
 * create it, so no other process can slip in between a check and the creation. A taken name is
 * reported as false, other failures as exceptions.
 */
#include "engine/safe_files.h"

#include "core/temp_names.h"
#include "engine/failure_kind.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

// O_EXCL makes open() fail with EEXIST when the name is taken, even by a dangling link.
constexpr int createFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;

// Every file these make is an output, in the output folder: what goes wrong is the folder's.
PictureError outputError(int error, const std::string& what, const std::string& path)
{
    return fileError(writeFailureKind(error), error, what, path);
}

// Returns true when the file was created; false when the name exists.
bool createExclusive(const std::string& path)
{
    const int fd = ::open(path.c_str(), createFlags, 0644);
    if (fd < 0) {
        if (errno == EEXIST) {
            return false;
        }
        throw outputError(errno, "cannot create", path);
    }
    ::close(fd);
    return true;
}

// Last resort for file systems without hard links or RENAME_NOREPLACE.
bool copyExclusive(const std::string& from, const std::string& to)
{
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        throw outputError(errno, "cannot read", from);
    }
    const int out = ::open(to.c_str(), createFlags, 0644);
    if (out < 0) {
        // Saved at once, since close() may overwrite errno.
        const int error = errno;
        ::close(in);
        if (error == EEXIST) {
            return false;
        }
        throw outputError(error, "cannot create", to);
    }
    std::vector<char> buffer(1 << 16);
    int error = 0;
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got <= 0) {
            error = got < 0 ? errno : 0;
            break;
        }
        // A short write counts as a failure too. It need not set errno, hence the fallback to EIO.
        if (::write(out, buffer.data(), static_cast<std::size_t>(got)) != got) {
            error = errno != 0 ? errno : EIO;
            break;
        }
    }
    ::close(in);
    // Some file systems report a failed write only on closing, so this result counts, but an
    // earlier error is kept. The source is removed only once this has succeeded.
    if (::close(out) != 0 && error == 0) {
        error = errno;
    }
    // The incomplete target goes away while the source stays, so nothing is lost.
    if (error != 0) {
        ::unlink(to.c_str());
        throw outputError(error, "cannot write", to);
    }
    ::unlink(from.c_str());
    return true;
}

} // namespace

FileDescriptor::~FileDescriptor()
{
    close();
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
    // Without this test, moving an object onto itself would close its own descriptor.
    if (this != &other) {
        close();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

int FileDescriptor::close()
{
    // m_fd is cleared first, so a second call or the destructor does nothing. Callers who need to
    // know about a failed close must call this themselves, as the destructor drops the result.
    const int fd = std::exchange(m_fd, -1);
    return fd < 0 ? 0 : ::close(fd);
}

ScopedFile::~ScopedFile()
{
    if (!m_path.empty()) {
        ::unlink(m_path.c_str());
    }
}

void ScopedFile::reset(std::string path)
{
    // The file held so far is deleted before the new path is taken over; an empty path leaves
    // nothing held.
    if (!m_path.empty()) {
        ::unlink(m_path.c_str());
    }
    m_path = std::move(path);
}

std::string createTempFile(const std::string& folder, const std::string& prefix,
                           const std::string& extension)
{
    // Another process may draw the same counter values; skip names that exist.
    for (;;) {
        // The name is joined as is: folder must end in a slash and extension come without its dot.
        std::string path = folder + prefix + nextTempName() + "." + extension;
        if (createExclusive(path)) {
            return path;
        }
    }
}

bool publishFile(const std::string& tempPath, const std::string& finalPath)
{
    // link() gives the finished file a second name and fails if that name exists; dropping the
    // temporary name then completes the move. On false the temporary file remains for the caller.
    if (::link(tempPath.c_str(), finalPath.c_str()) == 0) {
        ::unlink(tempPath.c_str());
        return true;
    }
    if (errno == EEXIST) {
        return false;
    }
    // Reached when linking failed for a reason other than a taken name, such as a file system
    // without hard links. The flag keeps the rename from replacing an existing file.
    if (::renameat2(AT_FDCWD, tempPath.c_str(), AT_FDCWD, finalPath.c_str(), RENAME_NOREPLACE) ==
        0) {
        return true;
    }
    if (errno == EEXIST) {
        return false;
    }
    return copyExclusive(tempPath, finalPath);
}
