/*
 * Builds the pictures, folder traps and observers used by tests of difficult input. Small helpers
 * assemble PNG, JPEG and GIF bytes by hand, since an ordinary encoder would not write headers that
 * disagree with their data. writePictures stores the results under chosen names and returns each
 * name with the outcome a test should expect. FolderHazards adds things that trouble a folder
 * walk, while snapshot and ConnectionCounter record what a run changed on disk or tried to reach
 * over the network.
 */
#include "tests/hostile/hostile_set.h"

#include "core/text_utils.h"
#include "tests/support/fixtures.h"

#include <Magick++.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <list>
#include <stdexcept>

namespace fs = std::filesystem;

namespace hostile {

namespace {

// Highest byte first, as PNG stores its numbers: 13 becomes 00 00 00 0D. Each cast keeps the low
// eight bits of the shifted value.
std::string bigEndian32(std::uint32_t value)
{
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
            static_cast<char>(value >> 8), static_cast<char>(value)};
}

// The checksum covers the type and the data but not the length, and the length counts the data
// alone. With both correct, a reader cannot reject the chunk as damaged before it looks at the
// content.
std::string pngChunk(const std::string& type, const std::string& data)
{
    const std::string typed = type + data;
    const auto crc =
        ::crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()));
    return bigEndian32(static_cast<std::uint32_t>(data.size())) + typed +
           bigEndian32(static_cast<std::uint32_t>(crc));
}

std::string deflated(const std::string& data)
{
    // Starts as the largest size the result can have. compress2 replaces it with the real size,
    // and the string is then cut to that.
    uLongf size = ::compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    if (::compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                    reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()),
                    9) != Z_OK) {
        throw std::runtime_error("deflate failed");
    }
    out.resize(size);
    return out;
}

// count copies of one letter, deflated as a run without ever holding them all.
std::string deflatedRun(char letter, std::size_t count)
{
    // Z_RLE looks only for repeats of the preceding byte, which is all a run of one letter needs
    // and keeps large counts quick.
    z_stream stream{};
    if (::deflateInit2(&stream, 9, Z_DEFLATED, 15, 9, Z_RLE) != Z_OK) {
        throw std::runtime_error("deflate failed");
    }
    // One block of 1 MiB serves as input for every round, so 64 MiB of text takes 64 rounds and no
    // more memory than a single one.
    const std::string block(std::size_t(1) << 20, letter);
    std::string out;
    char buffer[1 << 16];
    std::size_t left = count;
    int flush = Z_NO_FLUSH;
    do {
        const std::size_t take = std::min(left, block.size());
        // The input pointer goes back to the start of the block each round. zlib declares it
        // without const but does not write through it.
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(block.data()));
        stream.avail_in = static_cast<uInt>(take);
        left -= take;
        // The last block must carry Z_FINISH, or the stream would lack its end and checksum. A
        // count of zero finishes in the first round with a valid empty stream.
        flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        // A completely filled buffer may mean that more output is waiting, so deflate is called
        // again until it leaves some space.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer);
            stream.avail_out = sizeof buffer;
            ::deflate(&stream, flush);
            out.append(buffer, sizeof buffer - stream.avail_out);
        } while (stream.avail_out == 0);
    } while (flush != Z_FINISH);
    ::deflateEnd(&stream);
    return out;
}

// Every part with zero bytes is given its length, since a plain literal would stop at the first
// one. The header data comes to 13 bytes: two sizes of four and five more.
std::string pngHeader(std::uint32_t width, std::uint32_t height)
{
    return std::string("\x89PNG\r\n\x1A\n", 8) +
           pngChunk("IHDR", bigEndian32(width) + bigEndian32(height) +
                                std::string("\x08\x02\x00\x00\x00", 5));
}

// GIF order: 300, or 0x012C, becomes 2C 01.
std::string littleEndian16(std::uint16_t value)
{
    return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

// JPEG order: 300 becomes 01 2C.
std::string bigEndian16(std::uint16_t value)
{
    return {static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)};
}

void writeSvg(const std::string& path, const std::string& secret, int port)
{
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";
    fixtures::writeBytes(
        path, "<?xml version=\"1.0\"?>\n"
              "<!DOCTYPE svg [ <!ENTITY local SYSTEM \"file://" +
                  secret + "\"> <!ENTITY remote SYSTEM \"" + url +
                  "entity.txt\"> ]>\n"
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" "
                  "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"80\" height=\"40\">\n"
                  "<rect width=\"80\" height=\"40\" fill=\"white\"/>\n"
                  "<image x=\"0\" y=\"0\" width=\"20\" height=\"20\" xlink:href=\"" +
                  secret +
                  "\"/>\n"
                  "<image x=\"20\" y=\"0\" width=\"20\" height=\"20\" xlink:href=\"file://" +
                  secret +
                  "\"/>\n"
                  "<image x=\"40\" y=\"0\" width=\"20\" height=\"20\" xlink:href=\"" +
                  url +
                  "remote.png\"/>\n"
                  "<image x=\"60\" y=\"0\" width=\"20\" height=\"20\" href=\"" +
                  secret +
                  "\"/>\n"
                  "<text x=\"2\" y=\"35\">&local;&remote;</text>\n"
                  "</svg>\n");
}

// Length of the GIF block at offset: an extension, or an image with its data.
std::size_t gifBlockLength(const std::string& gif, std::size_t offset)
{
    std::size_t at = offset;
    if (gif.at(at) == '\x21') {
        // Passes the introducer and the label; what follows in an extension is already a chain of
        // sub-blocks.
        at += 2;
    } else {
        const auto flags = static_cast<unsigned char>(gif.at(at + 9));
        // Ten bytes of image descriptor, an optional colour table, and one byte for the code size.
        // With the low bits at 1, the table is 3 << 2 = 12 bytes, which is four colours.
        at += 10 + ((flags & 0x80) != 0 ? 3u << ((flags & 7) + 1) : 0) + 1;
    }
    // Each sub-block starts with its length, and a zero length ends the chain. Using at() makes a
    // truncated file throw instead of being read past its end.
    while (gif.at(at) != '\0') {
        at += 1 + static_cast<unsigned char>(gif.at(at));
    }
    // The added one counts the closing zero byte, so offset plus the result is the start of the
    // next block.
    return at + 1 - offset;
}

// The library's own list writer is not used: it cannot write more frames than its list limit.
std::string gifWithFrames(int frames)
{
    fixtures::TempDir dir;
    fixtures::writeGif(dir.path() + "two.gif", 2);
    const std::string two = fixtures::readBytes(dir.path() + "two.gif");
    const auto flags = static_cast<unsigned char>(two.at(10));
    // The signature takes 6 bytes and the screen descriptor 7; a global colour table follows if
    // the flags announce one.
    std::size_t at = 13 + ((flags & 0x80) != 0 ? 3u << ((flags & 7) + 1) : 0);
    std::size_t lastFrameStart = at;
    std::size_t frameStart = at;
    while (two.at(at) != '\x3B') {
        // A graphic control extension belongs to the image after it, so the frame starts here. An
        // image without one starts where the previous image ended.
        if (two.at(at) == '\x21' && two.at(at + 1) == '\xF9') {
            frameStart = at;
        }
        const bool image = two.at(at) == '\x2C';
        at += gifBlockLength(two, at);
        if (image) {
            lastFrameStart = frameStart;
            frameStart = at;
        }
    }
    // Everything before the last frame is kept as it is: the header, any extensions and the first
    // frame.
    std::string gif = two.substr(0, lastFrameStart);
    const std::string frame = two.substr(lastFrameStart, at - lastFrameStart);
    // Counting starts at 2 because the kept part holds one frame and the return adds another. For
    // 3 frames the loop adds one; for 2 or fewer it adds none, and the result still has two. The
    // final ";" is the GIF trailer.
    for (int i = 2; i < frames; ++i) {
        gif += frame;
    }
    return gif + frame + ";";
}

} // namespace

// The data is 64 KiB of zeros whatever size is declared. At 100000 by 100000 the header promises
// ten billion pixels in a very small file, so a reader that allocates from the header alone gets
// into trouble.
std::string pngDeclaring(std::uint32_t width, std::uint32_t height)
{
    const std::string rows(64 * 1024, '\0');
    return pngHeader(width, height) + pngChunk("IDAT", deflated(rows)) + pngChunk("IEND", "");
}

// Height goes before width here, unlike in the PNG and GIF headers. The result is 23 bytes long
// for any size.
std::string jpegDeclaring(std::uint16_t width, std::uint16_t height)
{
    // SOI, a baseline frame header for three components, then the data simply ends.
    return std::string("\xFF\xD8", 2) + std::string("\xFF\xC0\x00\x11\x08", 5) +
           bigEndian16(height) + bigEndian16(width) +
           std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10) + std::string("\xFF\xD9", 2);
}

// The size is written twice, for the screen and for the image, so the two agree and the frame
// covers the whole screen.
std::string gifDeclaring(std::uint16_t width, std::uint16_t height)
{
    return std::string("GIF89a") + littleEndian16(width) + littleEndian16(height) +
           std::string("\x80\x00\x00", 3) + std::string(6, '\0') +
           std::string("\x2C\x00\x00\x00\x00", 5) + littleEndian16(width) + littleEndian16(height) +
           std::string("\x00\x02\x02\x44\x01\x00\x3B", 7);
}

std::string pngWithTextBomb(std::size_t inflatedBytes)
{
    std::string pixels;
    for (int y = 0; y < 8; ++y) {
        // Each row is a filter byte and 24 bytes of colour. The values rise from 40 to 240, and
        // the last two, 280 and 320, wrap to 24 and 64.
        pixels += std::string(1, '\0') + std::string(8 * 3, static_cast<char>(40 * (y + 1)));
    }
    const std::string text = deflatedRun('A', inflatedBytes);
    // Nine bytes go before the text: the keyword, the zero that ends it, and the compression
    // method. The chunk sits ahead of the pixels, so a reader meets the text before any of them.
    return pngHeader(8, 8) + pngChunk("zTXt", std::string("Comment\0\0", 9) + text) +
           pngChunk("IDAT", deflated(pixels)) + pngChunk("IEND", "");
}

// Both folders must exist already. Every file left in the first one is listed in the result, so
// the temporary files are removed or renamed along the way.
std::vector<Case> writePictures(const std::string& folder, const std::string& privateFolder,
                                int port)
{
    std::vector<Case> cases;
    const auto add = [&](const std::string& name, Outcome outcome) {
        cases.push_back({name, outcome});
    };

    fixtures::writeGradient(folder + "good.jpg", 64, 48, false, "jpeg");
    add("good.jpg", Outcome::Compresses);

    fixtures::writeBytes(folder + "zero-bytes.jpg", "");
    add("zero-bytes.jpg", Outcome::Fails);
    fixtures::writeBytes(folder + "zero-bytes.png", "");
    add("zero-bytes.png", Outcome::Fails);

    fixtures::writeJpeg(folder + "whole.tmp", 320, 240, 90);
    std::string jpeg = fixtures::readBytes(folder + "whole.tmp");
    // The header survives and the pixel data breaks off halfway. Decoders differ on whether that
    // is an error or a warning, which is why either outcome is accepted.
    fixtures::writeBytes(folder + "truncated.jpg", jpeg.substr(0, jpeg.size() / 2));
    add("truncated.jpg", Outcome::EitherWay);
    fixtures::writeBytes(folder + "header-only.jpg", jpeg.substr(0, 200));
    add("header-only.jpg", Outcome::EitherWay);
    fs::remove(folder + "whole.tmp");

    fixtures::writeNoise(folder + "whole.tmp", 200, 150);
    const std::string png = fixtures::readBytes(folder + "whole.tmp");
    fixtures::writeBytes(folder + "truncated.png", png.substr(0, png.size() / 2));
    add("truncated.png", Outcome::EitherWay);
    fs::remove(folder + "whole.tmp");

    // From here the extension and the content disagree. Real pictures are still expected to
    // compress, while text and drawing scripts must fail whatever they are called.
    fixtures::writeGradient(folder + "png-named.jpg", 60, 40, false, "png");
    add("png-named.jpg", Outcome::Compresses);
    fixtures::writeJpeg(folder + "jpeg-named.png", 60, 40, 90);
    add("jpeg-named.png", Outcome::Compresses);
    fixtures::writeBytes(folder + "gif-named.bmp", gifWithFrames(3));
    add("gif-named.bmp", Outcome::Compresses);
    fixtures::writeBytes(folder + "text-named.jpg", "This is a letter, not a picture.\n");
    add("text-named.jpg", Outcome::Fails);
    // The script names the private picture, so running it as a drawing would bring that picture's
    // pixels into an output.
    fixtures::writeBytes(folder + "vector-script.jpg",
                         "viewbox 0 0 20 20\nimage over 0,0 20,20 \"" + privateFolder + secretName +
                             "\"\n");
    add("vector-script.jpg", Outcome::Fails);
    fixtures::writeBytes(folder + "pixel-text.png",
                         "# ImageMagick pixel enumeration: 1,1,255,srgb\n0,0: (255,0,0)\n");
    add("pixel-text.png", Outcome::Fails);

    fixtures::writeBytes(folder + "bomb.png", pngDeclaring(100000, 100000));
    add("bomb.png", Outcome::Fails);
    // Two billion still fits a signed 32-bit number, so the height is a legal PNG value and not a
    // malformed one.
    fixtures::writeBytes(folder + "tall-bomb.png", pngDeclaring(1, 2000000000));
    add("tall-bomb.png", Outcome::Fails);
    fixtures::writeBytes(folder + "bomb.jpg", jpegDeclaring(65500, 65500));
    add("bomb.jpg", Outcome::Fails);
    fixtures::writeBytes(folder + "bomb.gif", gifDeclaring(65535, 65535));
    add("bomb.gif", Outcome::Fails);
    fixtures::writeBytes(folder + "text-bomb.png", pngWithTextBomb(std::size_t(64) << 20));
    add("text-bomb.png", Outcome::EitherWay);

    // Compression is expected to succeed despite the 5000 frames.
    fixtures::writeBytes(folder + "many-frames.gif", gifWithFrames(5000));
    add("many-frames.gif", Outcome::Compresses);

    Magick::Image lime(Magick::Geometry(20, 20), Magick::Color("lime"));
    // The "png:" prefix fixes the format regardless of what the secret file is called.
    lime.write("png:" + privateFolder + secretName);
    writeSvg(folder + "references.svg", privateFolder + secretName, port);
    add("references.svg", Outcome::EitherWay);
    fixtures::writeBytes(folder + "plain.svg",
                         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"30\">"
                         "<rect width=\"40\" height=\"30\" fill=\"red\"/></svg>\n");
    add("plain.svg", Outcome::Compresses);

    // A pipe has no content and blocks whoever opens it to read, so code that opens first and
    // checks later would hang on this entry.
    if (::mkfifo((folder + "pipe.png").c_str(), 0644) != 0) {
        throw std::runtime_error("cannot make a named pipe");
    }
    add("pipe.png", Outcome::Fails);

    // These are valid pictures under names that look like options, format prefixes, frame numbers
    // or shell syntax. All must compress, so a name has to be handled as plain text.
    for (const char* name :
         {"with space.png", "quote'and\"double.jpg", "-leading-dash.jpg", "ünïcödé 图片.png",
          "mvg:prefix.jpg", "percent%d.jpg", "brackets[0].png", "@at.jpg", "|bar.jpg"}) {
        // Written under a plain name first: the library reads "%d" and "[0]" in names it writes.
        fixtures::writeGradient(folder + "plain.tmp", 30, 20, false,
                                extensionOf(name) == "png" ? "png" : "jpeg");
        fs::rename(folder + "plain.tmp", folder + name);
        add(name, Outcome::Compresses);
    }
    return cases;
}

FolderHazards::FolderHazards(const std::string& folder, const std::string& privateFolder)
    : m_folder(folder)
{
    fs::create_directories(folder + "loop");
    // The target is relative to the folder the link lies in, so "up" leads back to the folder that
    // holds "loop". A walk that follows links would go round without end.
    fs::create_directory_symlink("..", folder + "loop/up");
    fs::create_directories(lockedFolder());
    // The picture has to be written before the permissions are taken away, as nothing could be
    // created in the folder afterwards.
    fixtures::writeGradient(lockedFolder() + "inside.jpg", 20, 20, false, "jpeg");
    fs::permissions(lockedFolder(), fs::perms::none);
    // Nothing here creates gone.jpg, so the link leads nowhere.
    fs::create_symlink(privateFolder + "gone.jpg", folder + "dangling.jpg");
}

FolderHazards::~FolderHazards()
{
    // The folder must be open again before its parent can be cleared away, so this object has to
    // go before the directory around it. Taking an error code keeps the destructor from throwing.
    std::error_code error;
    fs::permissions(lockedFolder(), fs::perms::owner_all, error);
}

bool FolderHazards::lockedIsReadable()
{
    // Root is not held back by permission bits, so a test has to expect the locked picture to be
    // found in that case.
    return ::geteuid() == 0;
}

// Maps each entry to a text describing it, so two maps are equal when nothing was added, removed
// or changed. An error ends the walk early and returns what was gathered; a missing folder gives
// an empty map.
std::map<std::string, std::string> snapshot(const std::string& folder)
{
    std::map<std::string, std::string> entries;
    std::error_code error;
    // By default the iterator does not enter linked folders, so the loop made by FolderHazards is
    // recorded once as a link.
    for (auto it = fs::recursive_directory_iterator(
             folder, fs::directory_options::skip_permission_denied, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        const std::string name = fs::relative(it->path(), folder).string();
        // Looks at the link itself; asking for the target's status would report a dangling link as
        // not found.
        const fs::file_status status = it->symlink_status();
        if (fs::is_symlink(status)) {
            entries[name] = "link:" + fs::read_symlink(it->path()).string();
        } else if (fs::is_regular_file(status)) {
            // With the time included, a file rewritten with identical bytes still counts as
            // changed.
            const auto modified = fs::last_write_time(it->path()).time_since_epoch().count();
            entries[name] =
                "file@" + std::to_string(modified) + ":" + fixtures::readBytes(it->path().string());
        } else {
            // Pipes and folders are described by their type alone. Reading a pipe for its content
            // would block.
            entries[name] = "kind:" + std::to_string(static_cast<int>(status.type()));
        }
    }
    return entries;
}

ConnectionCounter::ConnectionCounter()
{
    // Non-blocking, so that connections() can return as soon as no client is waiting.
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port stays zero, which lets the system pick a free one, and getsockname below finds out
    // which. Binding to the loopback address keeps other machines out of the count.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The calls depend on each other in this order, and the chain stops at the first that fails.
    // Once listening, the system completes connections by itself, so a client gets through even
    // though nobody has called accept yet.
    if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_fd, 16) != 0 ||
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    m_port = ntohs(address.sin_port);
}

ConnectionCounter::~ConnectionCounter()
{
    ::close(m_fd);
}

// Accepts and closes every waiting client, then returns the total since construction. Because
// m_count is kept, calling this again does not lose earlier connections.
int ConnectionCounter::connections()
{
    for (;;) {
        const int client = ::accept(m_fd, nullptr, nullptr);
        // With nobody waiting, accept fails at once, and that is the normal way out of the loop.
        if (client < 0) {
            return m_count;
        }
        ::close(client);
        ++m_count;
    }
}

} // namespace hostile
