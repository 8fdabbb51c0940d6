#include "elide_label.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

ElideLabel::ElideLabel(QWidget* parent) : QLabel(parent)
{
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QSize ElideLabel::minimumSizeHint() const
{
    return {0, fontMetrics().height()};
}

void ElideLabel::setElideMode(Qt::TextElideMode mode)
{
    m_mode = mode;
    update();
}

void ElideLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    const QRect area = contentsRect();
    // One line only: line breaks in a text (release notes) become spaces.
    const QString shown = fontMetrics().elidedText(text().simplified(), m_mode, area.width());
    style()->drawItemText(&painter, area, int(alignment()), palette(), isEnabled(), shown,
                          foregroundRole());
}
