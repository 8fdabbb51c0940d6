/*
 * Draws an original picture and its compressed result in one widget, split at a movable divider,
 * either fitted to the view or zoomed to full resolution. It decodes nothing itself: the images
 * are handed in through the show methods, and when zoomed it asks for the part in sight through a
 * callback, to be answered with showComparedRegion. Until a result is ready the original fills the
 * whole view. Mouse presses run through the states of m_drag and end as a divider move, a pan or a
 * zoom toggle.
 */
#include "ui/compare_view.h"

#include "engine/picture_io.h"
#include "ui/checkerboard.h"
#include "ui/row_texts.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

// How near the divider a press grabs it.
constexpr int dividerGrip = 8;

// The texts are looked up at each call rather than kept, so retranslate gets them in the new
// language.
QString preparingText()
{
    return QCoreApplication::translate("CompareView", "正在生成压缩效果...");
}

QString hintText()
{
    return QCoreApplication::translate(
        "CompareView", "拖动分隔线对比原图与压缩后效果；单击放大到 100%，再次单击恢复");
}

QString failedText()
{
    return QCoreApplication::translate("CompareView", "无法生成压缩效果");
}

} // namespace

CompareView::CompareView(QWidget* parent) : QWidget(parent), m_preparing(new QLabel(this))
{
    // Without tracking, moves arrive only while a button is held, and the cursor could not change
    // on hover.
    setMouseTracking(true);
    m_preparing->setObjectName(QStringLiteral("text_compare_preparing"));
    m_preparing->setAlignment(Qt::AlignCenter);
    m_preparing->setStyleSheet(
        QStringLiteral("background: rgba(0, 0, 0, 160); color: white; padding: 4px;"));
    m_preparing->setText(preparingText());
    m_preparing->hide();
    setToolTip(hintText());
}

void CompareView::setRegionWanted(std::function<void(const QRect&)> regionWanted)
{
    m_regionWanted = std::move(regionWanted);
}

void CompareView::startPicture(const QImage& standIn, const QSize& pictureSize)
{
    // Clearing comes first, so no image, region or zoom of the previous picture is mixed with the
    // new one.
    clearPicture();
    m_fittedOriginal = standIn;
    m_pictureSize = pictureSize;
    showResultPreparing();
}

void CompareView::clearPicture()
{
    // The divider position is not reset, so it carries over to the next picture.
    m_fittedOriginal = {};
    m_fittedResult = {};
    m_pictureSize = {};
    m_resultReady = false;
    m_failed = false;
    m_zoomed = false;
    m_region = {};
    m_asked = {};
    m_regionOriginal = {};
    m_regionResult = {};
    m_drag = Drag::None;
    m_preparing->hide();
    unsetCursor();
    update();
}

QRect CompareView::fittedRect() const
{
    QSize size = m_fittedOriginal.isNull() ? m_fittedResult.size() : m_fittedOriginal.size();
    // Decoded pictures come fitted into the view; a stand-in of another size is drawn at that size.
    if (!m_pictureSize.isEmpty()) {
        const PreviewSize fitted =
            previewSize(static_cast<std::size_t>(m_pictureSize.width()),
                        static_cast<std::size_t>(m_pictureSize.height()), fitBox());
        size = QSize(static_cast<int>(fitted.columns), static_cast<int>(fitted.rows));
    }
    // Centred in the view: a picture drawn 300 wide in a view 400 wide starts at x = 50.
    return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

FitBox CompareView::fitBox() const
{
    // A widget can have no width or height; the box still gets sides of at least 1.
    return {static_cast<std::size_t>(std::max(1, width())),
            static_cast<std::size_t>(std::max(1, height()))};
}

// True only when both fitted images have exactly the size they are drawn at, so neither is being
// scaled. A resize that changes the drawn size makes it false until both come in the new size.
bool CompareView::fittedAtDrawnSize() const
{
    const QSize drawn = fittedRect().size();
    return m_fittedOriginal.size() == drawn && m_resultReady && m_fittedResult.size() == drawn;
}

int CompareView::dividerX() const
{
    // The divider is kept as a fraction of the width, so it holds its relative place when the view
    // is resized.
    return static_cast<int>(m_divider * width());
}

bool CompareView::showsFullResolution() const
{
    // m_origin is the picture position at the view's top-left corner. It is negative when the
    // picture is smaller than the view, hence the cut to the picture's bounds.
    const QRect visible = QRect(m_origin, size()).intersected(QRect(QPoint(0, 0), m_pictureSize));
    return m_zoomed && !m_regionOriginal.isNull() && !m_regionResult.isNull() &&
           m_region.contains(visible);
}

void CompareView::showComparedOriginal(const QImage& fitted, const QSize& pictureSize)
{
    m_fittedOriginal = fitted;
    // An empty size means no new one is known, and the earlier one stays.
    if (!pictureSize.isEmpty())
        m_pictureSize = pictureSize;
    update();
}

void CompareView::showResultPreparing()
{
    // Only the result's images are dropped. Those of the original stay valid for any level and are
    // painted across the whole view meanwhile.
    m_fittedResult = {};
    m_regionResult = {};
    m_resultReady = false;
    m_failed = false;
    setPreparingText(preparingText());
    update();
}

void CompareView::showComparedResult(const QImage& fitted)
{
    m_fittedResult = fitted;
    m_resultReady = true;
    m_preparing->hide();
    // The regions decoded so far show the result of another level.
    if (m_zoomed)
        wantVisibleRegion(true);
    update();
}

void CompareView::showResultFailed(FailureKind kind)
{
    // m_resultReady is left alone: after showResultPreparing it is false, so the original stays in
    // view above the message.
    m_failed = true;
    // A known reason says more than that no result was made.
    setPreparingText(kind == FailureKind::Other ? failedText() : rowTexts::failureWords(kind));
    update();
}

void CompareView::showComparedRegion(const QRect& region, const QImage& original,
                                     const QImage& result)
{
    // The region and both images are replaced together, because drawSide places either image by
    // m_region.
    m_region = region;
    m_regionOriginal = original;
    m_regionResult = result;
    update();
}

void CompareView::setPreparingText(const QString& text)
{
    m_preparing->setText(text);
    // adjustSize finds the height the text needs; the next step keeps that height and stretches
    // the label along the bottom edge.
    m_preparing->adjustSize();
    m_preparing->setGeometry(0, height() - m_preparing->height(), width(), m_preparing->height());
    m_preparing->show();
}

void CompareView::retranslate()
{
    m_preparing->setText(m_failed ? failedText() : preparingText());
    setToolTip(hintText());
}

void CompareView::drawSide(QPainter& painter, const QImage& fitted, const QImage& region) const
{
    // See-through parts show over a checkerboard, as in picture editors, not over the pane.
    if (!m_zoomed) {
        if (fitted.isNull())
            return;
        if (fitted.hasAlphaChannel())
            paintCheckerboard(painter, fittedRect());
        painter.drawImage(fittedRect(), fitted);
        return;
    }
    // The fitted picture, enlarged, stands in where no full-resolution pixels have come yet.
    const QRect whole(-m_origin, m_pictureSize);
    if (fitted.hasAlphaChannel() || region.hasAlphaChannel())
        paintCheckerboard(painter, whole);
    if (!fitted.isNull())
        painter.drawImage(whole, fitted);
    // Picture coordinates become view coordinates by subtracting the origin: a region starting at
    // (500, 300) with the origin at (450, 280) is drawn at (50, 20).
    if (!region.isNull())
        painter.drawImage(m_region.topLeft() - m_origin, region);
}

void CompareView::drawSideNames(QPainter& painter) const
{
    const QString original = QCoreApplication::translate("CompareView", "原图");
    const QString result = QCoreApplication::translate("CompareView", "压缩后");
    const QFontMetrics metrics = painter.fontMetrics();
    const int margin = 4;
    auto badge = [&](const QString& text, int x) {
        QRect box = metrics.boundingRect(text).adjusted(-margin, -2, margin, 2);
        box.moveTopLeft(QPoint(x, margin));
        painter.fillRect(box, QColor(0, 0, 0, 140));
        painter.setPen(Qt::white);
        painter.drawText(box, Qt::AlignCenter, text);
    };
    badge(original, margin);
    // Leaves the same margin at the right edge as the other badge has at the left: in a view 400
    // wide, a text 40 wide puts its box at x = 348, to end near 396.
    badge(result, width() - margin - metrics.horizontalAdvance(result) - 2 * margin);
}

void CompareView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!m_resultReady) {
        drawSide(painter, m_fittedOriginal, m_regionOriginal);
        return;
    }
    // Both sides are painted in full at the same place and merely clipped, which keeps them
    // aligned at the divider. With split at 200 in a view 500 wide, the original shows in x 0 to
    // 199 and the result in 200 to 499.
    const int split = dividerX();
    painter.save();
    painter.setClipRect(QRect(0, 0, split, height()));
    drawSide(painter, m_fittedOriginal, m_regionOriginal);
    painter.restore();
    painter.save();
    painter.setClipRect(QRect(split, 0, width() - split, height()));
    drawSide(painter, m_fittedResult, m_regionResult);
    painter.restore();

    painter.setPen(QPen(QColor(255, 255, 255, 220), 1));
    painter.drawLine(split, 0, split, height());
    const QRect handle(split - 5, height() / 2 - 14, 11, 28);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(255, 255, 255, 220));
    painter.drawRoundedRect(handle, 4, 4);
    painter.setRenderHint(QPainter::Antialiasing, false);
    drawSideNames(painter);
}

void CompareView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_preparing->setGeometry(0, height() - m_preparing->height(), width(), m_preparing->height());
    // The limits of the origin depend on the view's size, so it is clamped again.
    if (m_zoomed)
        setOrigin(m_origin);
}

bool CompareView::nearDivider(const QPoint& at) const
{
    // Before the result is ready no divider is painted, so there is none to grab.
    return m_resultReady && std::abs(at.x() - dividerX()) <= dividerGrip;
}

void CompareView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    // A press away from the divider is still undecided: it turns into a pan once it moves far
    // enough while zoomed, or toggles the zoom on release.
    m_drag = nearDivider(at) ? Drag::Divider : Drag::Press;
    m_pressAt = at;
    m_originAtPress = m_origin;
}

void CompareView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    switch (m_drag) {
    case Drag::Divider:
        // The pointer can leave the view during a drag, so the fraction is held within 0 and 1; x
        // = 300 in a view 400 wide gives 0.75.
        m_divider = std::clamp(static_cast<double>(at.x()) / std::max(1, width()), 0.0, 1.0);
        update();
        return;
    case Drag::Press:
        if (!m_zoomed || (at - m_pressAt).manhattanLength() < QApplication::startDragDistance())
            return;
        m_drag = Drag::Pan;
        [[fallthrough]];
    case Drag::Pan:
        // Counted from the origin at the press, not from the last move, so clamping at an edge
        // adds up no error. Moving 30 to the right from origin 100 gives 70.
        setOrigin(m_originAtPress - (at - m_pressAt));
        wantVisibleRegion(false);
        update();
        return;
    case Drag::None:
        if (nearDivider(at))
            setCursor(Qt::SplitHCursor);
        else if (m_zoomed)
            setCursor(Qt::OpenHandCursor);
        else if (!m_pictureSize.isEmpty())
            setCursor(Qt::PointingHandCursor);
        else
            unsetCursor();
        return;
    }
}

void CompareView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const Drag drag = m_drag;
    m_drag = Drag::None;
    // A divider move or a pan has left the Press state by now, so its release does not zoom.
    if (drag == Drag::Press)
        toggleZoom(event->position().toPoint());
}

void CompareView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void CompareView::toggleZoom(const QPoint& at)
{
    if (m_zoomed) {
        m_zoomed = false;
        update();
        return;
    }
    const QRect fitted = fittedRect();
    // A click beside the picture does nothing, and the divisions below never meet a zero width or
    // height.
    if (m_pictureSize.isEmpty() || fitted.isEmpty() || !fitted.contains(at))
        return;
    // The pixel under the pointer stays under it.
    const QPoint inPicture(static_cast<int>(static_cast<qint64>(at.x() - fitted.left()) *
                                            m_pictureSize.width() / fitted.width()),
                           static_cast<int>(static_cast<qint64>(at.y() - fitted.top()) *
                                            m_pictureSize.height() / fitted.height()));
    m_zoomed = true;
    // For a picture 4000 wide fitted to 400 at left = 50, a click at x = 150 hits pixel 1000. The
    // origin becomes 850, which puts that pixel at x = 150 again, unless setOrigin has to clamp.
    setOrigin(inPicture - at);
    wantVisibleRegion(false);
    update();
}

void CompareView::setOrigin(const QPoint& origin)
{
    auto clampAxis = [](int value, int picture, int view) {
        // A picture smaller than the view is centred: 300 in 500 gives -100, so it is drawn from x
        // = 100. A larger one never shows a gap at its edges: 4000 in 500 allows 0 to 3500.
        return picture <= view ? (picture - view) / 2 : std::clamp(value, 0, picture - view);
    };
    m_origin = QPoint(clampAxis(origin.x(), m_pictureSize.width(), width()),
                      clampAxis(origin.y(), m_pictureSize.height(), height()));
}

// Requests the visible part plus a margin. A view 400 wide at picture x = 1000 asks for 600 to
// 1800, if the picture reaches that far.
void CompareView::wantVisibleRegion(bool again)
{
    const QRect picture(QPoint(0, 0), m_pictureSize);
    const QRect visible = QRect(m_origin, size()).intersected(picture);
    if (visible.isEmpty() || !m_regionWanted)
        return;
    // A part already held or already asked for is not requested twice while panning; `again` skips
    // this test when the result has changed.
    if (!again && (m_region.contains(visible) || m_asked.contains(visible)))
        return;
    // A margin of one view each way, so panning a little needs nothing new.
    m_asked = visible.adjusted(-width(), -height(), width(), height()).intersected(picture);
    m_regionWanted(m_asked);
}
