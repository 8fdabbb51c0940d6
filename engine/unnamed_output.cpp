#include "engine/unnamed_output.h"

#include "core/temp_names.h"
#include "engine/failure_kind.h"
#include "engine/output_names.h"
#include "engine/safe_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Every file these make is an output, in the output folder: what goes wrong is the folder's.
PictureError outputError(int error, const std::string& what, const std::string& path)
{
    return fileError(writeFailureKind(error), error, what, path);
}

void writeAll(int fd, const std::string& bytes, const std::string& path)
{
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t done = ::write(fd, data, left);
        if (done < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw outputError(errno, "cannot write", path);
        }
        data += done;
        left -= static_cast<std::size_t>(done);
    }
}

// Errors that mean the file system (or kernel) has no unnamed files.
bool unnamedFilesUnsupported(int error)
{
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

} // namespace

UnnamedOutput::UnnamedOutput(const std::string& folder, const std::string& extension,
                             const std::string& bytes)
    : m_folder(folder), m_fd(::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0644))
{
    if (m_fd.get() < 0) {
        if (!unnamedFilesUnsupported(errno)) {
            throw outputError(errno, "cannot create a file in", folder);
        }
        m_hidden.reset(createTempFile(folder, ".brvtmp-", extension));
        m_fd = FileDescriptor(::open(m_hidden.path().c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
        if (m_fd.get() < 0) {
            throw outputError(errno, "cannot write", m_hidden.path());
        }
    }
    writeAll(m_fd.get(), bytes, folder);
}

void UnnamedOutput::setModificationTime(const struct timespec& modified)
{
    const struct timespec times[2] = {{0, UTIME_OMIT}, modified};
    if (::futimens(m_fd.get(), times) != 0) {
        throw outputError(errno, "cannot set the date of a file in", m_folder);
    }
}

std::string UnnamedOutput::publish(const std::string& name)
{
    if (!m_hidden.path().empty()) {
        // Another writer may take the chosen name first; the next free one is taken then.
        for (;;) {
            const std::string path = m_folder + uniqueName(m_folder, name);
            if (publishFile(m_hidden.path(), path)) {
                m_hidden.release();
                return path;
            }
        }
    }
    const std::string self = "/proc/self/fd/" + std::to_string(m_fd.get());
    for (;;) {
        const std::string path = m_folder + uniqueName(m_folder, name);
        // linkat never replaces: a name taken meanwhile gives EEXIST, and the next one is tried.
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            return path;
        }
        if (errno != EEXIST) {
            throw outputError(errno, "cannot create", path);
        }
    }
}
