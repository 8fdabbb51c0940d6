#pragma once

#include <QWidget>

/// The dimming layer `bkgnd_hm`: black at alpha 153 over the whole main window, caption
/// included, while the progress display is up.
class DimOverlay : public QWidget
{
    Q_OBJECT
public:
    explicit DimOverlay(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};
