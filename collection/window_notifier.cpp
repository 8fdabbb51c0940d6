#include "collection/window_notifier.h"

#include <QSocketNotifier>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include <sys/eventfd.h>
#include <unistd.h>

namespace {

struct PendingCall
{
    WindowMessage message;
    std::int64_t wParam;
    std::int64_t lParam;
    bool done = false;
};

} // namespace

struct WindowNotifier::Gate
{
    std::mutex mutex;
    std::condition_variable delivered;
    std::deque<PendingCall*> pending;
    bool closed = false;
    int wakeFd = -1;
    std::thread::id windowThread;
    Handler handler;
};

WindowNotifier::WindowNotifier(Handler handler) : m_gate(std::make_unique<Gate>())
{
    m_gate->handler = std::move(handler);
    m_gate->windowThread = std::this_thread::get_id();
    m_gate->wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_gate->wakeFd < 0)
        throw std::system_error(errno, std::generic_category(), "eventfd");
    m_wakeUp = std::make_unique<QSocketNotifier>(m_gate->wakeFd, QSocketNotifier::Read);
    QObject::connect(m_wakeUp.get(), &QSocketNotifier::activated, m_wakeUp.get(),
                     [this] { deliverPending(); });
}

WindowNotifier::~WindowNotifier()
{
    close();
    m_wakeUp.reset();
    ::close(m_gate->wakeFd);
}

bool WindowNotifier::send(WindowMessage message, std::int64_t wParam, std::int64_t lParam)
{
    if (std::this_thread::get_id() == m_gate->windowThread) {
        if (isClosed())
            return false;
        m_gate->handler(message, wParam, lParam);
        return true;
    }
    PendingCall call{message, wParam, lParam};
    std::unique_lock lock(m_gate->mutex);
    if (m_gate->closed)
        return false;
    m_gate->pending.push_back(&call);
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(m_gate->wakeFd, &one, sizeof one);
    m_gate->delivered.wait(lock, [&] { return call.done || m_gate->closed; });
    return call.done;
}

void WindowNotifier::deliverPending()
{
    std::uint64_t count = 0;
    [[maybe_unused]] const auto read = ::read(m_gate->wakeFd, &count, sizeof count);
    for (;;) {
        PendingCall* call = nullptr;
        {
            std::lock_guard lock(m_gate->mutex);
            if (m_gate->closed || m_gate->pending.empty())
                return;
            call = m_gate->pending.front();
            m_gate->pending.pop_front();
        }
        // The sender waits, so the call record stays valid until it is marked done or closed.
        m_gate->handler(call->message, call->wParam, call->lParam);
        std::lock_guard lock(m_gate->mutex);
        // Closed meanwhile: the sender has already gone with false and its record with it.
        if (m_gate->closed)
            return;
        call->done = true;
        m_gate->delivered.notify_all();
    }
}

void WindowNotifier::close()
{
    std::lock_guard lock(m_gate->mutex);
    if (m_gate->closed)
        return;
    m_gate->closed = true;
    m_gate->pending.clear();
    m_gate->delivered.notify_all();
}

bool WindowNotifier::isClosed() const
{
    std::lock_guard lock(m_gate->mutex);
    return m_gate->closed;
}
