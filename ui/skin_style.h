#pragma once

#include <QString>

class QApplication;
class QWidget;

/// Loads the program's style sheet and default font into the application. Call once after the
/// QApplication exists and before any window is built.
void installUiStyle(QApplication& app);

/// Gives `widget` the skin `skin` (the dynamic property "skin" the style sheet keys on) and
/// re-polishes it, so the new look shows at once.
void setSkin(QWidget* widget, const QString& skin);

/// Gives `widget` the style class `cls` (the dynamic property "cls") and re-polishes it.
void setStyleClass(QWidget* widget, const QString& cls);
