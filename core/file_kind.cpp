/*
 * Classifies a path by a single stat(), so any failure, even denied access, comes out as Missing.
 */
#include "core/file_kind.h"

#include <sys/stat.h>

FileKind fileKind(const std::string& path)
{
    struct stat info
    {
    };
    if (::stat(path.c_str(), &info) != 0) {
        return FileKind::Missing;
    }
    if (S_ISREG(info.st_mode)) {
        return FileKind::Regular;
    }
    return S_ISDIR(info.st_mode) ? FileKind::Directory : FileKind::Other;
}
