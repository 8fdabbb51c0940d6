#include "collection/window_notifier.h"

#include <QMetaObject>
#include <QThread>

#include <condition_variable>
#include <mutex>

struct WindowNotifier::Gate
{
    std::mutex mutex;
    std::condition_variable delivered;
    bool closed = false;
    Handler handler;
};

WindowNotifier::WindowNotifier(Handler handler)
    : m_gate(std::make_shared<Gate>()), m_context(std::make_unique<QObject>())
{
    m_gate->handler = std::move(handler);
}

WindowNotifier::~WindowNotifier()
{
    close();
}

bool WindowNotifier::send(WindowMessage message, std::int64_t wParam, std::int64_t lParam)
{
    if (QThread::currentThread() == m_context->thread()) {
        if (isClosed())
            return false;
        m_gate->handler(message, wParam, lParam);
        return true;
    }

    auto done = std::make_shared<bool>(false);
    std::unique_lock lock(m_gate->mutex);
    if (m_gate->closed)
        return false;
    // Posted under the gate's lock: close() takes the same lock, so the context object cannot be
    // destroyed between the test above and the post.
    QMetaObject::invokeMethod(
        m_context.get(),
        [gate = m_gate, done, message, wParam, lParam] {
            {
                std::lock_guard check(gate->mutex);
                if (gate->closed)
                    return;
            }
            gate->handler(message, wParam, lParam);
            std::lock_guard finish(gate->mutex);
            *done = true;
            gate->delivered.notify_all();
        },
        Qt::QueuedConnection);
    m_gate->delivered.wait(lock, [&] { return *done || m_gate->closed; });
    return *done;
}

void WindowNotifier::close()
{
    {
        std::lock_guard lock(m_gate->mutex);
        if (m_gate->closed)
            return;
        m_gate->closed = true;
    }
    // Notifications still waiting in the event queue find the gate closed and do nothing.
    m_gate->delivered.notify_all();
}

bool WindowNotifier::isClosed() const
{
    std::lock_guard lock(m_gate->mutex);
    return m_gate->closed;
}
