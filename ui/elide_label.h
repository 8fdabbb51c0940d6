#pragma once

#include <QLabel>

/// A label that wraps its text into at most maximumLines() lines (1 by default) and ends the last
/// one with an ellipsis when the text needs more; a word longer than a line (a path) is broken
/// anywhere. Line breaks in the text show as spaces. text() keeps the whole text.
class ElideLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElideLabel(QWidget* parent = nullptr);

    int maximumLines() const { return m_maximumLines; }
    void setMaximumLines(int lines);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    /// Where the ellipsis goes; at the end unless set.
    void setElideMode(Qt::TextElideMode mode);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    /// The lines the text takes at `width`, the last one elided.
    QStringList shownLines(int width) const;

    int m_maximumLines = 1;
    Qt::TextElideMode m_mode = Qt::ElideRight;
};
