#pragma once

#include "collection/picture_id.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>
#include <unordered_map>

class PictureCollection;

/// Seconds a run still needs when pixelsDone took elapsedSeconds and pixelsLeft remain, at the
/// same pace; nullopt while no pixel is done, as there is no pace yet.
std::optional<double> secondsLeft(std::uint64_t pixelsDone, double elapsedSeconds,
                                  std::uint64_t pixelsLeft);

/// "剩余约 N 分钟", or in seconds under a minute; never less than one of either.
QString timeLeftText(double seconds);

/// Follows a batch run and tells the time it has left, from the pixels of the pictures written
/// or failed so far over the time taken, applied to the pixels of the pictures not done yet.
class RunTimeLeft : public QObject
{
    Q_OBJECT

public:
    explicit RunTimeLeft(PictureCollection& collection, QObject* parent = nullptr);

signals:
    /// The time left as the progress display shows it; empty until the first picture is done.
    void changed(const QString& text);

private:
    void start();
    void pictureDone(PictureId id);

    PictureCollection& m_collection;
    QElapsedTimer m_clock;
    // The pictures of the run not done yet whose size was known when it started.
    std::unordered_map<PictureId, std::uint64_t> m_knownLeft;
    std::uint64_t m_knownPixelsLeft = 0;
    // Pictures the run loads itself: they count as large as the average picture done.
    int m_unknownLeft = 0;
    std::uint64_t m_pixelsDone = 0;
    int m_picturesDone = 0;
};
