#pragma once

// Records every text a widget paints, with where it lands, by rendering the widget into a paint
// device whose engine keeps the text items instead of pixels. A text painted twice shows up
// twice; a text cut short shows up in its cut form.
//
//   const QList<PaintedText> texts = paintedTexts(view->viewport());

#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QRectF>
#include <QString>
#include <QTextItem>
#include <QTransform>
#include <QWidget>

struct PaintedText
{
    QString text;
    /// The text's box in the rendered widget's coordinates.
    QRectF rect;
};

class TextRecordingEngine : public QPaintEngine
{
public:
    TextRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    QList<PaintedText> texts;

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override
    {
        if (state.state() & QPaintEngine::DirtyTransform)
            m_transform = state.transform();
    }
    void drawTextItem(const QPointF& baseline, const QTextItem& item) override
    {
        const QRectF box(baseline.x(), baseline.y() - item.ascent(), item.width(),
                         item.ascent() + item.descent());
        texts.append({item.text(), m_transform.mapRect(box)});
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override
    {
    }
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawRects(const QRectF*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawPoints(const QPointF*, int) override {}
    Type type() const override { return QPaintEngine::User; }

private:
    QTransform m_transform;
};

/// A paint device as large as the widget, at the widget's resolution, so texts are laid out
/// and cut exactly as on screen.
class TextRecordingDevice : public QPaintDevice
{
public:
    explicit TextRecordingDevice(const QWidget& widget)
        : m_size(widget.size()), m_dpiX(widget.logicalDpiX()), m_dpiY(widget.logicalDpiY())
    {
    }

    QPaintEngine* paintEngine() const override { return &m_engine; }
    const QList<PaintedText>& texts() const { return m_engine.texts; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            return m_size.width() * 254 / (10 * m_dpiX);
        case PdmHeightMM:
            return m_size.height() * 254 / (10 * m_dpiY);
        case PdmDpiX:
        case PdmPhysicalDpiX:
            return m_dpiX;
        case PdmDpiY:
        case PdmPhysicalDpiY:
            return m_dpiY;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    QSize m_size;
    int m_dpiX;
    int m_dpiY;
    mutable TextRecordingEngine m_engine;
};

/// Every text the widget and its children paint, in painting order. A text drawn in one go
/// reaches the engine in runs (one per script or font); runs that continue each other on the
/// same line are joined again.
inline QList<PaintedText> paintedTexts(QWidget* widget)
{
    TextRecordingDevice device(*widget);
    widget->render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
    QList<PaintedText> joined;
    for (const PaintedText& run : device.texts()) {
        if (!joined.isEmpty()) {
            PaintedText& last = joined.back();
            if (qAbs(last.rect.center().y() - run.rect.center().y()) < 2.0 &&
                qAbs(last.rect.right() - run.rect.left()) < 0.5) {
                last.text += run.text;
                last.rect |= run.rect;
                continue;
            }
        }
        joined << run;
    }
    return joined;
}
