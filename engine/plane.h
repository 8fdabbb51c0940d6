#pragma once

#include <cstddef>
#include <vector>

/// One channel of a picture, row after row, values 0..255.
struct Plane
{
    std::size_t width = 0;
    std::size_t height = 0;
    std::vector<float> values;
};
