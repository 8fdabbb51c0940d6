#pragma once

#include <string>
#include <string_view>

/// Why one picture could not be read or compressed, in words a person can act on. The engine and
/// the image library report failures as text; this is the one place that reads such a text.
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

/// The kind of failure an engine error text reports.
FailureKind failureKindOf(std::string_view engineText);

/// The engine's text as a person reads it: without the program's name the library puts first, the
/// place in the library's own source (" @ error/jpeg.c/ReadJPEGImage/1174") and the name of the
/// library's internal copy (" in file `picture.jpg'"), which tell a person nothing.
std::string failureDetail(std::string_view engineText);
