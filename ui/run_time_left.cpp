#include "ui/run_time_left.h"

#include "collection/picture_collection.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace {

// What the progress display counts: a picture that cannot be read is done at once, with none.
std::optional<std::uint64_t> pixelsOf(const PictureRecord& record)
{
    if (!record.item.isLoaded)
        return std::nullopt;
    return std::uint64_t{record.item.width} * record.item.height;
}

} // namespace

std::optional<double> secondsLeft(std::uint64_t pixelsDone, double elapsedSeconds,
                                  std::uint64_t pixelsLeft)
{
    if (pixelsDone == 0)
        return std::nullopt;
    return elapsedSeconds * static_cast<double>(pixelsLeft) / static_cast<double>(pixelsDone);
}

QString timeLeftText(double seconds)
{
    const long rounded = std::lround(seconds);
    if (rounded < 60)
        return QCoreApplication::translate("RunTimeLeft", "剩余约 %1 秒")
            .arg(std::max(1L, rounded));
    return QCoreApplication::translate("RunTimeLeft", "剩余约 %1 分钟")
        .arg(std::max(1L, std::lround(seconds / 60)));
}

RunTimeLeft::RunTimeLeft(PictureCollection& collection, QObject* parent)
    : QObject(parent), m_collection(collection)
{
    const CollectionEvents* events = &collection.events();
    connect(events, &CollectionEvents::runStarted, this, &RunTimeLeft::start);
    connect(events, &CollectionEvents::pictureWritten, this,
            [this](PictureId id) { pictureDone(id); });
    connect(events, &CollectionEvents::pictureFailed, this,
            [this](PictureId id) { pictureDone(id); });
}

void RunTimeLeft::start()
{
    m_clock.start();
    m_knownLeft.clear();
    m_knownPixelsLeft = 0;
    m_unknownLeft = 0;
    m_pixelsDone = 0;
    m_picturesDone = 0;
    m_collection.store().readAll([this](const PictureRecord& record) {
        if (const std::optional<std::uint64_t> pixels = pixelsOf(record)) {
            m_knownLeft.emplace(record.id, *pixels);
            m_knownPixelsLeft += *pixels;
        } else {
            ++m_unknownLeft;
        }
    });
    emit changed({});
}

void RunTimeLeft::pictureDone(PictureId id)
{
    if (const auto known = m_knownLeft.find(id); known != m_knownLeft.end()) {
        m_knownPixelsLeft -= known->second;
        m_knownLeft.erase(known);
    } else if (m_unknownLeft > 0) {
        --m_unknownLeft;
    }
    // The run loaded it if it was not loaded before.
    std::uint64_t pixels = 0;
    m_collection.store().read(
        id, [&pixels](const PictureRecord& record) { pixels = pixelsOf(record).value_or(0); });
    m_pixelsDone += pixels;
    ++m_picturesDone;
    const std::uint64_t pixelsLeft =
        m_knownPixelsLeft + m_pixelsDone / static_cast<std::uint64_t>(m_picturesDone) *
                                static_cast<std::uint64_t>(m_unknownLeft);
    const std::optional<double> seconds =
        secondsLeft(m_pixelsDone, static_cast<double>(m_clock.elapsed()) / 1000.0, pixelsLeft);
    emit changed(seconds ? timeLeftText(*seconds) : QString());
}
