#pragma once

#include <QString>

/// Writes the user guide built into the program (one page and its pictures) into `folder`,
/// replacing an older copy there; returns the page's path, or empty when it cannot be written.
QString writeUserGuide(const QString& folder);
