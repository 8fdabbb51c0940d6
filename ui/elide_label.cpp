/*
 * Breaks the label's text into a limited number of lines and paints those in place of QLabel's own
 * drawing. shownLines() does the breaking for both heightForWidth() and paintEvent(), so the
 * height asked for and the lines painted agree at the same width.
 */
#include "elide_label.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTextLayout>

#include <algorithm>

ElideLabel::ElideLabel(QWidget* parent) : QLabel(parent)
{
    // With the width ignored, a layout may make the label narrower than its text, which is when
    // eliding is needed.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElideLabel::setMaximumLines(int lines)
{
    m_maximumLines = std::max(1, lines);
    QSizePolicy policy = sizePolicy();
    // Kept in step with hasHeightForWidth(), which makes the same test; updateGeometry() then has
    // the layout ask for the size again.
    policy.setHeightForWidth(m_maximumLines > 1);
    setSizePolicy(policy);
    updateGeometry();
    update();
}

QStringList ElideLabel::shownLines(int width) const
{
    // One line only: line breaks in a text (release notes) become spaces.
    const QString whole = text().simplified();
    if (m_maximumLines == 1 || width <= 0)
        return {fontMetrics().elidedText(whole, m_mode, std::max(width, 0))};
    QTextLayout layout(whole, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // With three lines allowed and two taken, 2 + 1 == 3 marks the last one. It gets all the
        // remaining text, elided, because its wrapped part alone would show no ellipsis.
        if (lines.size() + 1 == m_maximumLines) {
            lines << fontMetrics().elidedText(whole.mid(line.textStart()), m_mode, width);
            break;
        }
        lines << whole.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    // At least one line comes back, so heightForWidth() leaves room for a line even when the text
    // is empty.
    return lines.isEmpty() ? QStringList{QString()} : lines;
}

QSize ElideLabel::minimumSizeHint() const
{
    return {0, fontMetrics().height()};
}

QSize ElideLabel::sizeHint() const
{
    const QSize hint = QLabel::sizeHint();
    // The hint's height depends on the present width, so it changes as the label is resized.
    return {hint.width(), hasHeightForWidth() ? heightForWidth(width()) : hint.height()};
}

bool ElideLabel::hasHeightForWidth() const
{
    return m_maximumLines > 1;
}

int ElideLabel::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    const auto lines =
        static_cast<int>(shownLines(width - margins.left() - margins.right()).size());
    // A font's leading may be negative; a line never gets less than the font's height.
    const int lineHeight = std::max(fontMetrics().height(), fontMetrics().lineSpacing());
    return lines * lineHeight + margins.top() + margins.bottom();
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
    style()->drawItemText(&painter, area, int(alignment()), palette(), isEnabled(),
                          shownLines(area.width()).join(QLatin1Char('\n')), foregroundRole());
}
