#include "core/folder_tree.h"

#include <algorithm>
#include <system_error>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

char lowered(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Compares by the natural rule alone: <0, 0 or >0. A run of digits sorts among single
// characters by its first digit, so the rule stays a strict weak order.
int naturalCompare(const std::string& a, const std::string& b)
{
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            while (i < a.size() && a[i] == '0' && i + 1 < a.size() && isDigit(a[i + 1]))
                ++i;
            while (j < b.size() && b[j] == '0' && j + 1 < b.size() && isDigit(b[j + 1]))
                ++j;
            std::size_t endA = i;
            std::size_t endB = j;
            while (endA < a.size() && isDigit(a[endA]))
                ++endA;
            while (endB < b.size() && isDigit(b[endB]))
                ++endB;
            if (endA - i != endB - j)
                return endA - i < endB - j ? -1 : 1;
            const int digits = a.compare(i, endA - i, b, j, endB - j);
            if (digits != 0)
                return digits;
            i = endA;
            j = endB;
            continue;
        }
        const unsigned char left = static_cast<unsigned char>(lowered(a[i]));
        const unsigned char right = static_cast<unsigned char>(lowered(b[j]));
        if (left != right)
            return left < right ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size())
        return 1;
    return j < b.size() ? -1 : 0;
}

struct Listed
{
    fs::path path;
    FileKind kind;
    std::string failure; ///< why the entry could not be examined; empty when it could
};

// One folder being walked: its entries in order, the next one to report, and what went wrong
// while listing it.
struct Frame
{
    fs::path folder;
    std::vector<Listed> entries;
    std::size_t next = 0;
    std::string failure;
};

FileKind kindOf(const fs::directory_entry& entry, const fs::file_status& own)
{
    if (fs::is_symlink(own))
        return fileKind(entry.path().string());
    if (fs::is_directory(own))
        return FileKind::Directory;
    return fs::is_regular_file(own) ? FileKind::Regular : FileKind::Other;
}

// The system's words for an error, but for one a person would not understand as worded.
std::string reasonFor(const std::error_code& error)
{
    if (error == std::errc::filename_too_long)
        return "its path is longer than the system allows";
    return error.message();
}

Listed examined(const fs::directory_entry& entry)
{
    std::error_code error;
    const fs::file_status own = entry.symlink_status(error);
    // An entry gone since the listing is no failure; one that cannot be examined is.
    if (error && error != std::errc::no_such_file_or_directory)
        return {entry.path(), FileKind::Missing, reasonFor(error)};
    if (error)
        return {entry.path(), FileKind::Missing, {}};
    return {entry.path(), kindOf(entry, own), {}};
}

// Lists a folder; false when it is no longer there, which is no failure of the walk.
bool list(const fs::path& folder, Frame& frame)
{
    frame.folder = folder;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) {
        if (error == std::errc::no_such_file_or_directory)
            return false;
        frame.failure = "cannot read the folder: " + reasonFor(error);
        return true;
    }
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (FolderTreeVisit::isHidden(it->path()))
            continue;
        frame.entries.push_back(examined(*it));
    }
    if (error)
        frame.failure = "cannot read the folder to the end: " + reasonFor(error);
    std::sort(frame.entries.begin(), frame.entries.end(), [](const Listed& a, const Listed& b) {
        return naturalNameLess(a.path.filename().string(), b.path.filename().string());
    });
    return true;
}

} // namespace

bool FolderTreeVisit::isHidden(const fs::path& entry)
{
    return entry.filename().native().starts_with('.');
}

bool FolderTreeVisit::enter(const fs::path& folder)
{
    std::error_code error;
    const fs::path canonical = fs::canonical(folder, error);
    if (error)
        return true;
    return m_entered.insert(canonical.native()).second;
}

bool naturalNameLess(const std::string& a, const std::string& b)
{
    const int natural = naturalCompare(a, b);
    return natural != 0 ? natural < 0 : a < b;
}

void walkFolderTree(const fs::path& top, FolderTreeVisitor& visitor, FolderTreeVisit& visit)
{
    std::vector<Frame> frames;
    const auto open = [&](const fs::path& folder) {
        if (!visit.enter(folder))
            return;
        Frame frame;
        if (!list(folder, frame))
            return;
        visitor.enterFolder(folder);
        frames.push_back(std::move(frame));
    };
    open(top);
    while (!frames.empty()) {
        Frame& frame = frames.back();
        if (frame.next == frame.entries.size()) {
            if (!frame.failure.empty())
                visitor.folderUnreadable(frame.folder, frame.failure);
            const fs::path done = std::move(frame.folder);
            frames.pop_back();
            visitor.leaveFolder(done);
            continue;
        }
        const Listed entry = frame.entries[frame.next++];
        // open() may grow frames, so frame is not used after it.
        if (!entry.failure.empty())
            visitor.folderUnreadable(entry.path, entry.failure);
        else if (entry.kind == FileKind::Directory)
            open(entry.path);
        else
            visitor.entry(entry.path, entry.kind);
    }
}
