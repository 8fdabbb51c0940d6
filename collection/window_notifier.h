#pragma once

#include "collection/window_messages.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>

/// Delivers notifications from worker threads to the window thread synchronously: the sender
/// waits until the handler has run. Once closed, nothing is delivered any more and every waiting
/// or later sender returns false at once, so a worker never runs into a destroyed window.
class WindowNotifier
{
public:
    using Handler = std::function<void(WindowMessage, std::int64_t wParam, std::int64_t lParam)>;

    /// Must be created on the window thread; the handler runs there.
    explicit WindowNotifier(Handler handler);
    ~WindowNotifier();

    WindowNotifier(const WindowNotifier&) = delete;
    WindowNotifier& operator=(const WindowNotifier&) = delete;

    /// Runs the handler on the window thread and waits for it; false when closed.
    bool send(WindowMessage message, std::int64_t wParam, std::int64_t lParam);
    /// Window thread only. Stops all delivery and releases every waiting sender.
    void close();
    bool isClosed() const;

private:
    struct Gate;

    std::shared_ptr<Gate> m_gate;
    std::unique_ptr<QObject> m_context;
};
