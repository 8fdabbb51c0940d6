#pragma once

#include <string>
#include <unordered_set>

/// Lower-case extensions (without the dot) of the files the user may add.
const std::unordered_set<std::string>& supportedFormats();

/// True when the path's extension, with A to Z lower-cased, is a key of supportedFormats().
bool isSupportedExtension(const std::string& path);
