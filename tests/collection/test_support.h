#pragma once

#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>

/// Writes a picture of the given size with Magick++; the file name's extension picks the format.
void makePicture(const std::string& path, int width, int height);

/// Runs the event loop until the condition holds or the deadline passes; true when it held.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 60000);

/// A fresh folder inside the test's temporary data folder.
std::string freshFolder(const std::string& name);

/// Holds worker threads that pass() it until the test opens it, so a test can act on the window
/// thread while the worker that reported something waits, as a person may. Once open it stays
/// open; it opens itself when it goes, so no worker waits for ever.
class WorkerGate
{
public:
    WorkerGate() = default;
    ~WorkerGate() { open(); }
    WorkerGate(const WorkerGate&) = delete;
    WorkerGate& operator=(const WorkerGate&) = delete;

    /// Worker side: counts the arrival and waits while the gate is closed.
    void pass();
    void open();
    /// Workers that have reached the gate so far.
    int arrivals() const { return m_arrivals; }

private:
    std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_open = false;
    std::atomic<int> m_arrivals = 0;
};

/// Lets GoogleTest print QStrings readably.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
