#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

/// Why one picture could not be read or compressed, in words a person can act on. The engine
/// raises its own failures as PictureError with their kind; the image library reports only text,
/// and this is the one place that reads such a text.
enum class FailureKind
{
    SourceMissing,     ///< the picture's file is gone
    SourceUnreadable,  ///< the file exists but may not be read, or is no regular file
    Damaged,           ///< the file's content is not the picture its name says
    Incomplete,        ///< the picture's data ends early or is corrupt
    Unsupported,       ///< the library cannot decode this kind of picture
    TooLarge,          ///< the picture needs more memory or size than is allowed
    FolderNotWritable, ///< the output folder may not be written, or is gone
    DiskFull,          ///< the disk or quota has no room for the output
    NoFreeName,        ///< every output name of the picture is taken
    TargetUnreachable, ///< no output of the picture gets under the size asked for
    Other              ///< anything else; the library's text says more
};

/// A failure whose kind is known where it happens; what() says more, for those who want it.
class PictureError : public std::runtime_error
{
public:
    PictureError(FailureKind kind, const std::string& text) : std::runtime_error(text), m_kind(kind)
    {
    }

    FailureKind kind() const { return m_kind; }

private:
    FailureKind m_kind;
};

/// A picture refused for its pixel count, in megapixels, and the limit it exceeds.
struct MegapixelExcess
{
    std::uint64_t megapixels = 0;
    std::uint64_t limit = 0;
};

/// The words of that refusal: "too large: 400 megapixels (limit 134)".
std::string tooLargeText(const MegapixelExcess& excess);

/// The figures of a text holding tooLargeText()'s words; none for any other text.
std::optional<MegapixelExcess> megapixelExcess(std::string_view engineText);

/// The kind of an errno value met while reading a source.
FailureKind readFailureKind(int error);
/// The kind of an errno value met while writing an output or making it a name.
FailureKind writeFailureKind(int error);

/// A PictureError for an errno value met doing what (a phrase such as "cannot write") to path,
/// of the given kind; its text ends with the system's words for the error.
PictureError fileError(FailureKind kind, int error, const std::string& what,
                       const std::string& path);

/// The kind of a failure raised as error: the one a PictureError carries, else read from its text
/// (the image library's own exceptions).
FailureKind failureKindOf(const std::exception& error);

/// The kind of failure an error text reports; the fallback for texts of the image library.
FailureKind failureKindOf(std::string_view engineText);

/// The engine's text as a person reads it: without the program's name the library puts first, the
/// place in the library's own source (" @ error/jpeg.c/ReadJPEGImage/1174") and the name of the
/// library's internal copy (" in file `picture.jpg'"), which tell a person nothing.
std::string failureDetail(std::string_view engineText);
