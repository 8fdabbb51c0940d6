/*
 * Keeps the window placement and the output folder choice in the per-user config file, and fits a
 * rectangle to the available screens. Values are stored key by key, with flags as 0 or 1, and the
 * save functions report success only if every write succeeded. Loading does not check the screens;
 * placeOnScreen() does that separately, from the list it is given.
 */
#include "ui/window_memory.h"

#include "core/app_info.h"
#include "core/settings.h"

#include <QByteArray>

#include <algorithm>
#include <string>

namespace {

constexpr const char* windowSection = "Window";
constexpr const char* outputSection = "Output";
// How much of the caption must lie on a screen for the window to be grabbed and moved there.
constexpr int captionHeight = 40;
constexpr int reachableWidth = 100;

int readInt(const char* section, const char* key, int fallback)
{
    return ReadIniInt(section, key, fallback, AppInfo().userConfigPath);
}

bool writeInt(const char* section, const char* key, int value)
{
    return WriteIniString(section, key, std::to_string(value), AppInfo().userConfigPath);
}

} // namespace

std::optional<WindowPlacement> loadWindowPlacement()
{
    const int width = readInt(windowSection, "width", 0);
    const int height = readInt(windowSection, "height", 0);
    // A missing size reads as 0, so it counts as no saved placement. Position is not tested, since
    // negative coordinates are valid on multi-screen desktops.
    if (width <= 0 || height <= 0)
        return std::nullopt;
    WindowPlacement placement;
    placement.normalGeometry =
        QRect(readInt(windowSection, "x", 0), readInt(windowSection, "y", 0), width, height);
    placement.maximized = readInt(windowSection, "maximized", 0) != 0;
    return placement;
}

bool saveWindowPlacement(const WindowPlacement& placement)
{
    const QRect& geometry = placement.normalGeometry;
    bool written = writeInt(windowSection, "x", geometry.x());
    // The write stands before the && so that it still runs after an earlier one has failed.
    written = writeInt(windowSection, "y", geometry.y()) && written;
    written = writeInt(windowSection, "width", geometry.width()) && written;
    written = writeInt(windowSection, "height", geometry.height()) && written;
    return writeInt(windowSection, "maximized", placement.maximized ? 1 : 0) && written;
}

QRect placeOnScreen(const QRect& wanted, const QList<QRect>& screens)
{
    if (screens.isEmpty())
        return wanted;
    const QRect caption(wanted.topLeft(), QSize(wanted.width(), captionHeight));
    for (const QRect& screen : screens) {
        const QRect onScreen = screen.intersected(caption);
        // One screen alone must show enough of the caption. On a 1920-wide screen starting at 0,
        // an 800-wide window at x = 1850 shows 70 pixels and fails, while x = 1800 shows 120 and
        // passes. Windows narrower than 100 need their full width visible.
        if (onScreen.width() >= std::min(reachableWidth, wanted.width()) &&
            onScreen.height() >= captionHeight / 2)
            return wanted;
    }
    const QRect& first = screens.front();
    // Each dimension is limited separately: 1600 by 900 on a 1280 by 1024 screen becomes 1280 by
    // 900.
    QRect placed(QPoint(), wanted.size().boundedTo(first.size()));
    placed.moveCenter(first.center());
    return placed;
}

OutputFolderMemory loadOutputFolderMemory()
{
    OutputFolderMemory memory;
    memory.custom = readInt(outputSection, "customFolder", 0) != 0;
    // Stored percent-encoded: the store drops every whitespace character, which paths may hold.
    const std::string encoded =
        ReadIniString(outputSection, "folder", "", AppInfo().userConfigPath);
    memory.folder =
        QString::fromUtf8(QByteArray::fromPercentEncoding(QByteArray::fromStdString(encoded)));
    // A custom choice without a folder has no target, so the flag is dropped.
    if (memory.folder.isEmpty())
        memory.custom = false;
    return memory;
}

bool saveOutputFolderMemory(const OutputFolderMemory& memory)
{
    // Slashes stay readable, while a space becomes %20 and a percent sign %25, so decoding
    // restores the exact path.
    const QByteArray encoded = memory.folder.toUtf8().toPercentEncoding("/");
    const bool custom = writeInt(outputSection, "customFolder", memory.custom ? 1 : 0);
    return WriteIniString(outputSection, "folder", encoded.toStdString(),
                          AppInfo().userConfigPath) &&
           custom;
}
