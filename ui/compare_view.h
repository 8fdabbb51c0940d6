#pragma once

#include "collection/compared_preview.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <functional>

class QLabel;

/// The preview pane's picture: the source on the left of a divider the user drags, its result at
/// the current level on the right, at the same place. A click shows the picture at 100% around the
/// point clicked, dragging then pans, and another click fits it again. Full-resolution pixels
/// come as regions around the part on show; until they arrive the fitted pictures stand in,
/// enlarged. Painting only draws pictures already decoded.
class CompareView : public QWidget, public ComparedPictureView
{
    Q_OBJECT

public:
    explicit CompareView(QWidget* parent = nullptr);

    /// Full-resolution regions (the picture's pixels) are asked for through this.
    void setRegionWanted(std::function<void(const QRect&)> regionWanted);
    /// A new picture: standIn is shown fitted until the decoded source arrives; the result is
    /// being prepared.
    void startPicture(const QImage& standIn, const QSize& pictureSize);
    /// Shows nothing.
    void clearPicture();

    /// Where the fitted pictures are drawn.
    QRect fittedRect() const;
    /// The box the pictures are fitted into: the view's size.
    FitBox fitBox() const;
    /// True when the source and the result on show were decoded at the size they are drawn at.
    bool fittedAtDrawnSize() const;
    /// The divider's x in the widget.
    int dividerX() const;
    bool isZoomed() const { return m_zoomed; }
    /// True while zoomed and both pictures' full-resolution pixels cover the part on show.
    bool showsFullResolution() const;
    /// The picture's pixel drawn at the widget's top-left corner while zoomed.
    QPoint viewOrigin() const { return m_origin; }

    void showComparedOriginal(const QImage& fitted, const QSize& pictureSize) override;
    void showResultPreparing() override;
    void showComparedResult(const QImage& fitted) override;
    void showResultFailed(FailureKind kind) override;
    void showComparedRegion(const QRect& region, const QImage& original,
                            const QImage& result) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    enum class Drag
    {
        None,
        Divider,
        Press,
        Pan
    };

    void drawSide(QPainter& painter, const QImage& fitted, const QImage& region) const;
    void drawSideNames(QPainter& painter) const;
    void toggleZoom(const QPoint& at);
    void setOrigin(const QPoint& origin);
    /// Asks for the region around the part on show unless it is decoded or asked for already.
    void wantVisibleRegion(bool again);
    void setPreparingText(const QString& text);
    void retranslate();
    bool nearDivider(const QPoint& at) const;

    std::function<void(const QRect&)> m_regionWanted;
    QImage m_fittedOriginal;
    QImage m_fittedResult;
    QSize m_pictureSize;
    bool m_resultReady = false;
    bool m_failed = false;
    double m_divider = 0.5;

    bool m_zoomed = false;
    QPoint m_origin;
    QRect m_region;
    QRect m_asked;
    QImage m_regionOriginal;
    QImage m_regionResult;

    Drag m_drag = Drag::None;
    QPoint m_pressAt;
    QPoint m_originAtPress;
    QLabel* m_preparing;
};
