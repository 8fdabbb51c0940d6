#include "engine/formats.h"

#include "core/text_utils.h"

const std::unordered_set<std::string>& supportedFormats()
{
    // Only formats the image library decodes itself. Those it can read only through an external
    // program are absent, because the shipped library policy forbids every external program and
    // such a picture could never be read: PostScript and PDF (ps, eps, epsf, epsi, ept, epdf, pdf:
    // Ghostscript), camera raw files (dng, raw, arw, crw, cr2, mrw, nef, orf, pef, x3f: a raw
    // converter), and cgm, dxf, fig, hpgl, gplt, html, bpg and sid (converters of their own; the
    // library has no reader for any of them). SVG stays: the library's internal renderer reads it.
    static const std::unordered_set<std::string> table{
        "jpg",   "jpeg",  "jpe",  "jfif",  "jif", "png",    "gif",       "bmp",  "webp",  "pcx",
        "tiff",  "tif",   "tga",  "exif",  "svg", "psd",    "fli",       "flc",  "emf",   "ico",
        "pcd",   "hdr",   "heic", "avif",  "aai", "art",    "avs",       "cin",  "cmyk",  "cmyka",
        "cals",  "cur",   "dcm",  "dcx",   "dds", "dib",    "djvu",      "dpx",  "dpi",   "exr",
        "fax",   "fits",  "gray", "graya", "hrz", "isobrl", "jbig",      "jng",  "j2c",   "j2k",
        "miff",  "mono",  "mng",  "mtv",   "otb", "palm",   "clipboard", "pbm",  "pcds",  "pdb",
        "pes",   "pfa",   "pfb",  "pfm",   "pgm", "pict",   "pix",       "png8", "png24", "png32",
        "png48", "png64", "pnm",  "ppm",   "psb", "ptif",   "pwp",       "rad",  "rgb",   "rgba",
        "rla",   "rle",   "sct",  "sfw",   "sgi", "sun",    "tim",       "ttf",  "uyvy",  "vicar",
        "viff",  "wbmp",  "wmf",  "wpg",   "xbm", "xcf",    "xpm",       "xwd",  "ycbcr", "ycbcra",
        "yuv",
    };
    return table;
}

bool isSupportedExtension(const std::string& path)
{
    const std::string extension = extensionOf(path);
    return !extension.empty() && supportedFormats().count(asciiLower(extension)) != 0;
}
