#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <optional>

/// Where the main window stood when it was last closed.
struct WindowPlacement
{
    QRect normalGeometry; ///< the frame's geometry when neither maximised nor minimised
    bool maximized = false;
};

/// The placement kept in the per-user config.ini (section "Window"); none before the first close.
std::optional<WindowPlacement> loadWindowPlacement();
/// Keeps the placement; false when the config file could not be rewritten.
bool saveWindowPlacement(const WindowPlacement& placement);

/// `wanted` moved onto a screen when its caption lies on none of `screens` (their available
/// geometries), for a screen that has gone or a resolution that has shrunk: then it is centred
/// on the first screen and no larger than it. Unchanged otherwise.
QRect placeOnScreen(const QRect& wanted, const QList<QRect>& screens);

/// The output folder choice kept in the per-user config.ini (section "Output").
struct OutputFolderMemory
{
    bool custom = false; ///< results into `folder` rather than beside the originals
    QString folder;
};

OutputFolderMemory loadOutputFolderMemory();
bool saveOutputFolderMemory(const OutputFolderMemory& memory);
