#include "engine/formats.h"

#include "core/text_utils.h"

const std::unordered_set<std::string>& supportedFormats()
{
    // "tif", "jpe" and "jfif" are deliberately absent.
    static const std::unordered_set<std::string> table {
        "jpg", "png", "gif", "jpeg", "bmp", "webp", "pcx", "tiff", "tga", "exif", "svg", "psd",
        "fli", "flc", "emf", "ico", "pcd", "dxf", "eps", "hdr", "raw", "heic", "aai", "art", "arw",
        "avs", "bpg", "cin", "cmyk", "cmyka", "cals", "cgm", "crw", "cr2", "cur", "dcm", "dcx",
        "dds", "dib", "djvu", "dng", "dpx", "epdf", "dpi", "epsf", "epsi", "ept", "exr", "fax",
        "fig", "fits", "gplt", "gray", "graya", "hpgl", "hrz", "html", "isobrl", "jbig", "jng",
        "j2c", "j2k", "miff", "mono", "mng", "mrw", "mtv", "nef", "orf", "otb", "palm",
        "clipboard", "pbm", "pcds", "pdb", "pdf", "pef", "pes", "pfa", "pfb", "pfm", "pgm", "pict",
        "pix", "png8", "png24", "png32", "png48", "png64", "pnm", "ppm", "ps", "psb", "ptif", "pwp",
        "rad", "rgb", "rgba", "rla", "rle", "sct", "sfw", "sgi", "sid", "sun", "tim", "ttf", "uyvy",
        "vicar", "viff", "wbmp", "wmf", "wpg", "xbm", "xcf", "xpm", "xwd", "x3f", "ycbcr", "ycbcra",
        "yuv",
    };
    return table;
}

bool isSupportedExtension(const std::string& path)
{
    const std::string extension = extensionOf(path);
    return !extension.empty() && supportedFormats().count(asciiLower(extension)) != 0;
}
