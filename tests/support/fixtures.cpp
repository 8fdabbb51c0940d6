/*
 * Makes temporary folders and generated pictures on disk, and reads files back so that their
 * contents can be checked. The pixel writers fill an RGBA buffer, which fromPixels turns into an
 * image and writeImage stores under a plain name before renaming it. Animations are encoded in
 * memory instead and stored by writeBytes. Checks and decoders start from readBytes, so the image
 * library sees bytes and not file names when reading. No picture depends on a clock or a random
 * source: equal arguments give equal pixels.
 */
#include "tests/support/fixtures.h"

#include <Magick++.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <list>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace fixtures {

TempDir::TempDir()
{
    // mkdtemp replaces the X's in place, so the string must be writable and holds the real folder
    // name afterwards.
    std::string pattern = (fs::temp_directory_path() / "brvtest-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    m_path = pattern + "/";
}

namespace {

// Removes the entry name of the folder open as parent, descending by descriptors, so paths past
// the system's limit go too.
void removeAt(int parent, const std::string& name)
{
    // Without AT_REMOVEDIR this removes files and symbolic links, the link itself and not its
    // target, and fails for a folder, which is then emptied below.
    if (::unlinkat(parent, name.c_str(), 0) == 0) {
        return;
    }
    // O_NOFOLLOW keeps the descent from leaving the tree through a link. An entry that cannot be
    // opened is left in place without an error.
    const int folder = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (folder < 0) {
        return;
    }
    // The names are gathered before anything is removed, because changing a folder during readdir
    // makes its results unreliable. closedir closes the descriptor it was given, hence the dup:
    // folder must stay open for the calls that remove its entries.
    std::vector<std::string> names;
    if (DIR* listing = ::fdopendir(::dup(folder))) {
        while (const dirent* entry = ::readdir(listing)) {
            const std::string entryName = entry->d_name;
            if (entryName != "." && entryName != "..") {
                names.push_back(entryName);
            }
        }
        ::closedir(listing);
    }
    for (const std::string& entryName : names) {
        removeAt(folder, entryName);
    }
    ::close(folder);
    ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
}

} // namespace

TempDir::~TempDir()
{
    // Drops the final "/" added by the constructor. AT_FDCWD matters only if the path is relative.
    removeAt(AT_FDCWD, m_path.substr(0, m_path.size() - 1));
}

std::string makeFolderPastPathLimit(const std::string& parent)
{
    const std::string top = parent + "deep";
    fs::create_directory(top);
    // 200 characters stay below the usual limit of 255 for a single name, so only the whole path
    // gets too long.
    const std::string name(200, 'd');
    int folder = ::open(top.c_str(), O_RDONLY | O_DIRECTORY);
    // length follows the path as if it were written out. With a PATH_MAX of 4096 and a top of 30
    // characters, the loop goes on up to 4296 and stops after 22 folders, at 30 + 22 * 201 = 4452.
    for (std::size_t length = top.size(); length <= PATH_MAX + name.size() && folder >= 0;
         length += name.size() + 1) {
        ::mkdirat(folder, name.c_str(), 0700);
        // Each call passes one short name relative to an open folder, so the limit on whole paths
        // never applies. A failed mkdirat shows up here as a negative descriptor, which ends the
        // loop.
        const int inner = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(folder);
        folder = inner;
    }
    if (folder < 0) {
        throw std::runtime_error("cannot make a folder past the path limit");
    }
    ::close(folder);
    return top;
}

namespace {

// rgba must hold width * height * 4 bytes, row by row from the top; the image constructor reads
// that many without knowing the vector's size.
Magick::Image fromPixels(int width, int height, const std::vector<unsigned char>& rgba)
{
    Magick::Image image(static_cast<std::size_t>(width), static_cast<std::size_t>(height), "RGBA",
                        Magick::CharPixel, rgba.data());
    return image;
}

std::vector<unsigned char> gradientPixels(int width, int height, bool withAlpha)
{
    std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            // Red runs from 0 to 255 across the picture: at width 96, x = 47 gives 255 * 47 / 95 =
            // 126 and x = 95 gives 255. The max avoids a division by zero when the picture is one
            // pixel wide.
            p[0] = static_cast<unsigned char>(255 * x / std::max(1, width - 1));
            p[1] = static_cast<unsigned char>(255 * y / std::max(1, height - 1));
            p[2] = 128;
            // At 96 x 64 the transparent corner is 24 x 16 pixels. A side shorter than 4 divides
            // to 0 and leaves no transparent pixel.
            p[3] = withAlpha && x < width / 4 && y < height / 4 ? 0 : 255;
        }
    }
    return rgba;
}

// The library expands patterns such as "%d" in names it writes, so it writes to a plain name
// that is then renamed.
void writeImage(Magick::Image& image, const std::string& path, const std::string& format)
{
    const fs::path target(path);
    // The plain name keeps the folder, so the rename stays on one file system, and the extension,
    // which picks the format when none is given.
    const std::string plain =
        (target.parent_path() / (".fixture" + target.extension().string())).string();
    image.write(format.empty() ? plain : format + ":" + plain);
    fs::rename(plain, target);
}

} // namespace

void writeGradient(const std::string& path, int width, int height, bool withAlpha,
                   const std::string& format)
{
    Magick::Image image = fromPixels(width, height, gradientPixels(width, height, withAlpha));
    if (!withAlpha) {
        // The buffer always carries alpha bytes; this turns the channel off so the picture counts
        // as opaque.
        image.matte(false);
    }
    writeImage(image, path, format);
}

void writePosterized(const std::string& path, int width, int height, bool withAlpha)
{
    std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * height * 4);
    std::uint32_t state = 7;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            // The top byte is used because the low bits of such a generator repeat after short
            // periods.
            const std::uint32_t colour = (state >> 24) % 24;
            unsigned char* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            // The factors are odd, so different colour numbers give different values modulo 256.
            // Number 5 becomes 185, 199, 9.
            p[0] = static_cast<unsigned char>(colour * 37 % 256);
            p[1] = static_cast<unsigned char>(colour * 91 % 256);
            p[2] = static_cast<unsigned char>(colour * 53 % 256);
            p[3] = withAlpha && x < width / 4 && y < height / 4 ? 0 : 255;
        }
    }
    Magick::Image image = fromPixels(width, height, rgba);
    writeImage(image, path, "png32");
}

void writeNoise(const std::string& path, int width, int height, std::uint32_t seed)
{
    std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * height * 4);
    std::uint32_t state = seed;
    for (std::size_t i = 0; i < rgba.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        // The generator advances for alpha bytes too, though their value is replaced by 255.
        rgba[i] = i % 4 == 3 ? 255 : static_cast<unsigned char>(state >> 24);
    }
    Magick::Image image = fromPixels(width, height, rgba);
    image.matte(false);
    writeImage(image, path, {});
}

void writeJpeg(const std::string& path, int width, int height, int quality)
{
    Magick::Image image = fromPixels(width, height, gradientPixels(width, height, false));
    image.matte(false);
    image.quality(static_cast<std::size_t>(quality));
    writeImage(image, path, "jpeg");
}

void writeGif(const std::string& path, int frames)
{
    writeAnimation(path, frames, "gif");
}

void writeAnimation(const std::string& path, int frames, const std::string& format)
{
    std::list<Magick::Image> images;
    for (int i = 0; i < frames; ++i) {
        images.emplace_back(Magick::Geometry(32, 24), Magick::Color(i % 2 ? "red" : "blue"));
        images.back().animationDelay(10);
        // A blob has no name to take a format from, so each frame carries it.
        images.back().magick(format);
    }
    Magick::Blob blob;
    // The final true joins all frames into one file.
    Magick::writeImages(images.begin(), images.end(), &blob, true);
    writeBytes(path, std::string(static_cast<const char*>(blob.data()), blob.length()));
}

void addBadTextChunk(const std::string& path)
{
    std::string bytes = readBytes(path);
    // Length 5, type tEXt, the data "ab", zero, "cd", then four checksum bytes. The explicit 13 is
    // needed because the literal contains zeros.
    const std::string chunk = std::string("\0\0\0\x05tEXtab\0cd", 13) + "\xDE\xAD\xBE\xEF";
    // A PNG ends with its 12-byte IEND chunk, and the new chunk must go before it. Content shorter
    // than 12 bytes makes insert throw std::out_of_range.
    bytes.insert(bytes.size() - 12, chunk);
    writeBytes(path, bytes);
}

// A file that cannot be opened gives an empty string, not an error.
std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool sameBytes(const std::string& pathA, const std::string& pathB)
{
    // The existence checks matter because two missing files would both read as empty and compare
    // equal.
    return fs::exists(pathA) && fs::exists(pathB) && readBytes(pathA) == readBytes(pathB);
}

void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

bool isJpegFile(const std::string& path)
{
    // rfind from position 0 tests only the start, without searching the rest of the file.
    return readBytes(path).rfind("\xFF\xD8\xFF", 0) == 0;
}

bool isPngFile(const std::string& path)
{
    return readBytes(path).rfind("\x89PNG\r\n\x1A\n", 0) == 0;
}

int pngColourType(const std::string& path)
{
    const std::string bytes = readBytes(path);
    // The colour type is at offset 25: 8 signature bytes, 8 for the chunk's length and type, 8 for
    // width and height, 1 for the bit depth.
    if (!isPngFile(path) || bytes.size() < 26) {
        return -1;
    }
    return static_cast<unsigned char>(bytes[25]);
}

Magick::Image readImage(const std::string& path)
{
    const std::string bytes = readBytes(path);
    Magick::Image image;
    try {
        image.read(Magick::Blob(bytes.data(), bytes.size()));
    } catch (const Magick::Warning& warning) {
        // The library here warns about every WebP XMP chunk stored as the container says (its
        // own writer misnames the chunk, and its reader cannot take the proper one); the picture
        // is read all the same.
        if (std::string(warning.what()).find("CorruptImageProfile") == std::string::npos) {
            throw;
        }
    }
    return image;
}

std::size_t frameCount(const std::string& path)
{
    try {
        const std::string bytes = readBytes(path);
        std::list<Magick::Image> images;
        Magick::readImages(&images, Magick::Blob(bytes.data(), bytes.size()));
        return images.size();
    } catch (const Magick::Exception&) {
        // Magick's warnings derive from Exception as well, so a warning thrown while reading also
        // gives 0.
        return 0;
    }
}

std::size_t entryCount(const std::string& folder)
{
    std::error_code error;
    std::size_t count = 0;
    // The error_code forms do not throw: a missing folder counts as 0, and an error midway ends
    // the count at the entries seen so far. Subfolders count as one entry each.
    for (auto it = fs::directory_iterator(folder, error); !error && it != fs::directory_iterator();
         it.increment(error)) {
        ++count;
    }
    return count;
}

} // namespace fixtures
