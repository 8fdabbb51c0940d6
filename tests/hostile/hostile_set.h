#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A folder of hostile pictures made at test time, and what a run over it must show.
namespace hostile {

enum class Outcome
{
    Compresses, ///< must end as a correct output
    Fails,      ///< must end as a clear per-picture failure
    EitherWay,  ///< a damaged picture the library may still decode
};

struct Case
{
    std::string name;
    Outcome outcome;
};

/// Lime-green picture that an SVG of the set points at; it must never reach an output.
inline constexpr const char* secretName = "secret.png";

/// Writes the hostile pictures into folder (ending in "/"), the secret picture into
/// privateFolder, and returns every picture file of folder with its required outcome. The SVG
/// refers to the secret picture and to http://127.0.0.1:port/.
std::vector<Case> writePictures(const std::string& folder, const std::string& privateFolder,
                                int port);

/// The folder hazards beside the pictures: a link loop "loop/up" -> "..", a folder "locked/"
/// that only root can read, holding the picture "inside.jpg", and a link "dangling.jpg" to a
/// missing file of privateFolder. The folder is made readable again when the object goes.
class FolderHazards
{
public:
    FolderHazards(const std::string& folder, const std::string& privateFolder);
    ~FolderHazards();
    FolderHazards(const FolderHazards&) = delete;
    FolderHazards& operator=(const FolderHazards&) = delete;

    std::string lockedFolder() const { return m_folder + "locked/"; }
    /// True when this process reads the locked folder anyway (root).
    static bool lockedIsReadable();

private:
    std::string m_folder;
};

/// A PNG, JPEG or GIF whose header declares width x height but which holds almost no data.
std::string pngDeclaring(std::uint32_t width, std::uint32_t height);
std::string jpegDeclaring(std::uint16_t width, std::uint16_t height);
std::string gifDeclaring(std::uint16_t width, std::uint16_t height);

/// A small valid PNG carrying a zTXt chunk that inflates to inflatedBytes bytes.
std::string pngWithTextBomb(std::size_t inflatedBytes);

/// Everything below a folder, links not followed: relative name -> modification time and content,
/// link target or kind.
std::map<std::string, std::string> snapshot(const std::string& folder);

/// A listening TCP socket on 127.0.0.1 that counts the connections made to it.
class ConnectionCounter
{
public:
    ConnectionCounter();
    ~ConnectionCounter();
    ConnectionCounter(const ConnectionCounter&) = delete;
    ConnectionCounter& operator=(const ConnectionCounter&) = delete;

    int port() const { return m_port; }
    /// Connections accepted so far, including ones still waiting in the backlog.
    int connections();

private:
    int m_fd = -1;
    int m_port = 0;
    int m_count = 0;
};

} // namespace hostile
