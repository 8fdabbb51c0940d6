#pragma once

#include <QLabel>

/// A one-line label that ends its text with an ellipsis when the text is wider than the label;
/// line breaks show as spaces. text() keeps the whole text.
class ElideLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElideLabel(QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    /// Where the ellipsis goes; at the end unless set.
    void setElideMode(Qt::TextElideMode mode);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::TextElideMode m_mode = Qt::ElideRight;
};
