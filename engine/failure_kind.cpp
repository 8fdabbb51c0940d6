/*
 * Sorts failures into a FailureKind from three inputs: an errno value, an exception, or an error
 * text. A PictureError keeps the kind it was raised with; the text of any other exception is
 * lower-cased and searched for known phrases in a fixed order, where the first match decides. The
 * remaining functions write and parse back the megapixel refusal, build errors that name a path,
 * and trim library texts for display.
 */
#include "engine/failure_kind.h"

#include <Magick++.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// The lambda takes unsigned char because std::tolower is undefined for negative values other than
// EOF, which a plain char above 0x7F can give.
std::string lowered(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// Matches substrings, not whole words. Only the text is lower-cased, so a phrase holding a capital
// letter would never match.
template <std::size_t N>
bool mentions(const std::string& lower, const std::array<std::string_view, N>& words)
{
    return std::any_of(words.begin(), words.end(), [&](std::string_view word) {
        return lower.find(word) != std::string::npos;
    });
}

// The words of strerror(), of the engine's own file errors and of the image library's coders.
constexpr std::array diskFull{std::string_view("no space left"), std::string_view("quota exceeded"),
                              std::string_view("file too large")};
constexpr std::array noAccess{std::string_view("permission denied"),
                              std::string_view("operation not permitted"),
                              std::string_view("read-only file system")};
constexpr std::array missing{std::string_view("no such file")};
constexpr std::array writing{std::string_view("cannot write"), std::string_view("cannot create"),
                             std::string_view("cannot set the date"),
                             std::string_view("unable to write")};
constexpr std::array incomplete{std::string_view("insufficient image data"),
                                std::string_view("premature end"), std::string_view("corrupt"),
                                std::string_view("truncated"), std::string_view("unexpected end"),
                                std::string_view("crc error"), std::string_view("read exception"),
                                std::string_view("file is empty"), std::string_view("incomplete"),
                                std::string_view("missing data"),
                                // A file that starts like a picture but yields none ends early.
                                std::string_view("no image was read")};
constexpr std::array unsupported{
    std::string_view("no decode delegate"), std::string_view("not a supported"),
    std::string_view("not authorized"), std::string_view("unsupported")};
// "invalid" and "bad " are broad, so this list is tested last; the trailing space keeps "bad "
// from matching inside "bad_alloc".
constexpr std::array damaged{std::string_view("improper image header"),
                             std::string_view("not a jpeg"), std::string_view("not a png"),
                             std::string_view("invalid"), std::string_view("bad ")};
constexpr std::array tooLarge{std::string_view("larger than"),
                              std::string_view("exceeds limit"),
                              std::string_view("resources exhausted"),
                              std::string_view("memory allocation failed"),
                              std::string_view("cannot allocate memory"),
                              std::string_view("bad_alloc")};
constexpr std::array notRegular{std::string_view("not a regular file"),
                                std::string_view("is a directory")};

} // namespace

// megapixelExcess() parses exactly this wording, so the two must change together.
std::string tooLargeText(const MegapixelExcess& excess)
{
    return "too large: " + std::to_string(excess.megapixels) + " megapixels (limit " +
           std::to_string(excess.limit) + ")";
}

std::optional<MegapixelExcess> megapixelExcess(std::string_view engineText)
{
    // The %llu conversions below write through pointers to unsigned long long, so the variables
    // have that type and not the struct's.
    unsigned long long megapixels = 0;
    unsigned long long limit = 0;
    const std::size_t at = engineText.find("too large: ");
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    // sscanf needs a terminated string, which a string_view does not promise, hence the copy. It
    // starts at the phrase, so words before it do no harm.
    const std::string words(engineText.substr(at));
    // The result is 2 only when both numbers were read: "too large: 400 megapixels (limit 134)"
    // gives 400 and 134, while a text that stops before the limit gives 1 and is refused.
    if (std::sscanf(words.c_str(), "too large: %llu megapixels (limit %llu)", &megapixels,
                    &limit) != 2) {
        return std::nullopt;
    }
    return MegapixelExcess{megapixels, limit};
}

FailureKind readFailureKind(int error)
{
    switch (error) {
    case ENOENT:
        return FailureKind::SourceMissing;
    case EACCES:
    case EPERM:
    case EISDIR:
        return FailureKind::SourceUnreadable;
    case ENOMEM:
        return FailureKind::TooLarge;
    default:
        return FailureKind::Other;
    }
}

// ENOENT differs from readFailureKind(): when an output is being written, it is the folder that is
// absent, not the source.
FailureKind writeFailureKind(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return FailureKind::DiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
    case ENOENT:
    case ENOTDIR:
        return FailureKind::FolderNotWritable;
    default:
        return FailureKind::Other;
    }
}

// The caller passes the errno value it saved, so library calls made since then cannot change the
// reported cause.
PictureError fileError(FailureKind kind, int error, const std::string& what,
                       const std::string& path)
{
    return PictureError(kind, what + " \"" + path + "\": " + std::strerror(error));
}

FailureKind failureKindOf(const std::exception& error)
{
    // The pointer form of dynamic_cast gives null for other exception types instead of throwing,
    // which leads on to the text search.
    if (const auto* known = dynamic_cast<const PictureError*>(&error))
        return known->kind();
    return failureKindOf(std::string_view(error.what()));
}

FailureKind failureKindOf(std::string_view engineText)
{
    const std::string lower = lowered(engineText);
    if (mentions(lower, diskFull))
        return FailureKind::DiskFull;
    if (lower.find("no free name") != std::string::npos)
        return FailureKind::NoFreeName;
    if (lower.find("cannot get under") != std::string::npos)
        return FailureKind::TargetUnreachable;
    // The engine names what it did first: a refused or missing place is the source's when it was
    // reading, the output folder's when it was writing.
    const bool wasWriting = mentions(lower, writing);
    // This must come before the two source tests, which look for the same phrases. "cannot write
    // "out/a.jpg": No such file or directory" gives FolderNotWritable here; without "cannot write"
    // it would give SourceMissing below.
    if (wasWriting && (mentions(lower, noAccess) || mentions(lower, missing) ||
                       lower.find("not a directory") != std::string::npos))
        return FailureKind::FolderNotWritable;
    if (mentions(lower, missing))
        return FailureKind::SourceMissing;
    if (mentions(lower, noAccess) || mentions(lower, notRegular))
        return FailureKind::SourceUnreadable;
    if (mentions(lower, tooLarge))
        return FailureKind::TooLarge;
    // Tested before the damaged list, so a text with both "corrupt" and "invalid" counts as
    // Incomplete.
    if (mentions(lower, incomplete))
        return FailureKind::Incomplete;
    if (mentions(lower, unsupported))
        return FailureKind::Unsupported;
    if (mentions(lower, damaged))
        return FailureKind::Damaged;
    return FailureKind::Other;
}

std::string failureDetail(std::string_view engineText)
{
    std::string detail(engineText);
    // The library starts its texts with the program's own name, which the reader already knows.
    const char* client = MagickCore::GetClientName();
    // Building a std::string from a null pointer is undefined, so a null name becomes an empty
    // one.
    const std::string clientPrefix = std::string(client != nullptr ? client : "") + ": ";
    // A length of 2 means the name is empty; searching for the bare ": " would then cut a
    // separator out of the message itself.
    const std::size_t prefix =
        clientPrefix.size() > 2 ? detail.find(clientPrefix) : std::string::npos;
    if (prefix != std::string::npos)
        detail.erase(prefix, clientPrefix.size());
    // The last " @ " is taken, so an earlier one, in a file name say, survives. A text that begins
    // with it is left whole rather than emptied.
    const std::size_t place = detail.rfind(" @ ");
    if (place != std::string::npos && place > 0)
        detail.erase(place);
    const std::string_view internalFile = " in file `";
    const std::size_t file = detail.find(internalFile);
    if (file != std::string::npos) {
        // The quoted name opens with a backtick and closes with an apostrophe. Without the closing
        // one nothing is cut, as the end of the name is unknown.
        const std::size_t end = detail.find('\'', file + internalFile.size());
        if (end != std::string::npos)
            detail.erase(file, end + 1 - file);
    }
    const auto notSpace = [](unsigned char c) { return std::isspace(c) == 0; };
    // base() points just past the last character that is not a space, so the tail goes first; a
    // text of spaces only becomes empty, which the next line handles too.
    detail.erase(std::find_if(detail.rbegin(), detail.rend(), notSpace).base(), detail.end());
    detail.erase(detail.begin(), std::find_if(detail.begin(), detail.end(), notSpace));
    return detail;
}
