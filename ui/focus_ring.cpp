/*
 * Watches the events of the whole application to learn which control in the window gains the focus
 * and by what means, and moves a frame around it. m_target holds that control and m_keyboard
 * whether the keyboard was last in use; place() decides from both whether the ring shows. The
 * filter returns false throughout, so it holds no event back.
 */
#include "ui/focus_ring.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPainter>
#include <QPen>

namespace {

const QColor ringColour(0x2F, 0x80, 0xED);
constexpr int ringWidth = 2;
// The ring stands off the control, so it never covers the control's own border or text.
constexpr int ringGap = 1;
constexpr int ringMargin = ringWidth + ringGap;

} // namespace

FocusRing::FocusRing(QWidget* window) : QWidget(window)
{
    // The ring lies over the control, and would otherwise take the clicks meant for it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    qApp->installEventFilter(this);
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn: {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr || widget->window() != window())
            break;
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Other reasons, such as the window becoming active again, leave m_keyboard as it was, so
        // the ring comes back for a keyboard user.
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
            reason == Qt::ShortcutFocusReason)
            m_keyboard = true;
        else if (reason == Qt::MouseFocusReason)
            m_keyboard = false;
        follow(widget);
        break;
    }
    case QEvent::FocusOut:
        if (watched == m_target)
            hide();
        break;
    case QEvent::MouseButtonPress:
        if (m_keyboard) {
            m_keyboard = false;
            hide();
        }
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        // The ring's own move and show events do not match here, so place() does not set itself
        // off again.
        if (watched == m_target || watched == window())
            place();
        break;
    default:
        break;
    }
    return false;
}

void FocusRing::follow(QWidget* target)
{
    m_target = target;
    place();
}

void FocusRing::place()
{
    if (!m_keyboard || !m_target || !m_target->isVisible() || !m_target->hasFocus()) {
        hide();
        return;
    }
    // A 100 x 30 control at (10, 20) gets a ring of 106 x 36 at (7, 17).
    const QRect around(m_target->mapTo(window(), QPoint()), m_target->size());
    setGeometry(around.adjusted(-ringMargin, -ringMargin, ringMargin, ringMargin));
    show();
    raise();
    update();
}

void FocusRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(ringColour, ringWidth);
    painter.setPen(pen);
    // A pen draws centred on its path, so insetting by half its width keeps the whole stroke
    // inside the widget.
    const qreal half = ringWidth / 2.0;
    painter.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), 3, 3);
}
