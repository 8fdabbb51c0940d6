#pragma once

#include <QObject>

class QWidget;

/// The widgets of the picture page whose sizes follow the window.
struct PreviewPaneWidgets
{
    QWidget* page;       ///< `page_format`, the whole picture page
    QWidget* column;     ///< `page_right`, the preview and settings column
    QWidget* previewBox; ///< `preview_box`, the pane with its title bar
    QWidget* pane;       ///< `bg1_preview`
    QWidget* settings;   ///< `settings_box`
};

/// Grows the preview with the window: the right column keeps the share of the page's width it
/// has at the default window size, and the pane keeps the shape of the 395 x 295 box as long as
/// the settings below it keep the room they need. At the default size nothing changes, and the
/// pane never gets smaller than 395 x 295.
class PreviewPaneSizer : public QObject
{
    Q_OBJECT

public:
    PreviewPaneSizer(const PreviewPaneWidgets& widgets, QObject* parent);

private:
    void follow();

    PreviewPaneWidgets m_widgets;
};
