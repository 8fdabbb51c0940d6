#pragma once

#include <string>

namespace Magick {
class Image;
}

/// Brings the pixels of an RGB picture decoded from the PNG file in pngBytes to sRGB when the file
/// states its colours by a gAMA or cHRM chunk: an RGB colour profile is built from the stated white
/// point and primaries (sRGB's where cHRM is absent) and the stated gamma (sRGB's curve where gAMA
/// is absent), and the pixels are transformed from it to sRGB. An sRGB or iCCP chunk wins over
/// both, as the PNG format has it, and leaves the pixels alone; so do grey pictures, other formats
/// and chunks whose values make no profile. For outputs that cannot state such chunks (JPEG),
/// whose viewers take the samples as sRGB. Returns true when the pixels were converted; the
/// picture is then tagged as sRGB at the display gamma.
bool convertPngColoursToSrgb(Magick::Image& image, const std::string& pngBytes);
