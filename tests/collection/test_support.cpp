/*
 * Test helpers that write fractal pictures, wait while events keep flowing, make numbered folders
 * and hold worker threads at a gate.
 */
#include "test_support.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>

#include <Magick++.h>

#include <atomic>
#include <filesystem>

void makePicture(const std::string& path, int width, int height)
{
    Magick::Image image;
    image.size(Magick::Geometry(width, height));
    // Plasma gives encoders real work, so sizes differ between levels.
    image.read("plasma:fractal");
    image.write(path);
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

std::string freshFolder(const std::string& name)
{
    static std::atomic<int> counter = 0;
    // One counter serves all names, so "a" then "b" give a0/ and b1/; the closing slash lets
    // callers append file names directly.
    const std::string folder = std::string(qEnvironmentVariable("BRV_TEST_ROOT").toStdString()) +
                               "/" + name + std::to_string(counter++) + "/";
    std::filesystem::create_directories(folder);
    return folder;
}

void WorkerGate::pass()
{
    // Counted before waiting, so a test can see that a worker is held at the closed gate.
    ++m_arrivals;
    std::unique_lock lock(m_mutex);
    m_opened.wait(lock, [this] { return m_open; });
}

void WorkerGate::open()
{
    {
        const std::lock_guard lock(m_mutex);
        m_open = true;
    }
    m_opened.notify_all();
}
