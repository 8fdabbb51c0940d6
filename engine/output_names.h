#pragma once

#include "engine/failure_kind.h"

#include <string>

/// Raised when every candidate name of uniqueName() is taken.
class NoFreeNameError : public PictureError
{
public:
    explicit NoFreeNameError(const std::string& text) : PictureError(FailureKind::NoFreeName, text)
    {
    }
};

/// Number of candidates uniqueName() tries: the name, "_brvyasuo" and "_brvyasuo(0..997)".
inline constexpr int uniqueNameCandidates = 1000;

/// Candidate k (0-based) of the naming rule for a name, e.g. a.png, a_brvyasuo.png,
/// a_brvyasuo(0).png.
std::string candidateName(const std::string& name, int k);

/// True when folder + name is any directory entry, a dangling symbolic link included.
bool nameTaken(const std::string& path);

/// The first candidate name that is free in the folder (which ends in "/").
/// Throws NoFreeNameError when all candidates are taken.
std::string uniqueName(const std::string& folder, const std::string& name);
