/*
 * Turns requests from the window thread into decoded images of one picture and its compressed
 * result, using a single worker thread. The setters change the wanted state under m_mutex and wake
 * the worker, which copies what it needs, unlocks, does one piece of work and looks again.
 * Outcomes go back as queued signals stamped with a generation number, and a stamp that is no
 * longer current is dropped on arrival. A new picture, level, goal or set of options raises that
 * number through restart(); a new fit box or region does not, as the result file stays the same.
 */
#include "collection/compared_preview.h"

#include "collection/pre_zip_manager.h"
#include "collection/qt_text.h"
#include "engine/compression_settings.h"
#include "engine/memory_budget.h"
#include "engine/picture_io.h"
#include "engine/picture_pixels.h"
#include "engine/result_picture.h"
#include "engine/safe_files.h"

#include <QMetaObject>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Copies the packed pixels, four bytes each, into an image that owns its memory, so it can outlive
// the decoded buffer and travel in a queued signal.
QImage toImage(const PicturePixels& pixels)
{
    if (pixels.empty())
        return {};
    QImage image(static_cast<int>(pixels.columns), static_cast<int>(pixels.rows),
                 QImage::Format_RGBA8888);
    const std::size_t rowBytes = pixels.columns * 4;
    for (std::size_t row = 0; row < pixels.rows; ++row)
        std::memcpy(image.scanLine(static_cast<int>(row)), pixels.rgba.data() + row * rowBytes,
                    rowBytes);
    return image;
}

// Negative values become 0 before the cast, since -1 as std::size_t would be a huge offset or
// length.
PixelRegion toRegion(const QRect& rect)
{
    return {static_cast<std::size_t>(std::max(0, rect.left())),
            static_cast<std::size_t>(std::max(0, rect.top())),
            static_cast<std::size_t>(std::max(0, rect.width())),
            static_cast<std::size_t>(std::max(0, rect.height()))};
}

// The region (in the source's pixels) of the result at resultPath. A result made smaller has the
// matching part of its own pixels enlarged to the source's region, so both sides show the same
// part of the picture, the result as it looks at the source's size.
QImage resultRegion(const std::string& resultPath, const PictureItem& item, const QRect& region,
                    const QSize& originalSize, MemoryBudget& budget)
{
    std::string bytes = readRegularFile(resultPath);
    const PictureHeader header = readPictureHeader(bytes, resultPath);
    // A result turned upright (stripped of its orientation) keeps the source's pixel count.
    const bool ownSize = (header.columns == item.width && header.rows == item.height) ||
                         (header.columns == item.height && header.rows == item.width);
    // Zero sizes take this way too, because the scale factors below divide by the item's size and
    // would be meaningless for an empty result. A 4000x3000 source with a 3000x4000 result counts
    // as own size.
    if (ownSize || item.width == 0 || item.height == 0 || header.columns == 0 || header.rows == 0)
        return toImage(decodeRegion(resultPath, toRegion(region), budget));
    const double across = static_cast<double>(header.columns) / item.width;
    const double down = static_cast<double>(header.rows) / item.height;
    // Rounds outward so that pixels partly inside the region are included. With a factor of 0.25,
    // source columns 101 to 150 start at floor(25.25) = 25 and end at ceil(37.75) - 1 = 37. The +1
    // and -1 are there because right() and bottom() name the last pixel inside.
    const QRect scaled(QPoint(static_cast<int>(std::floor(region.left() * across)),
                              static_cast<int>(std::floor(region.top() * down))),
                       QPoint(static_cast<int>(std::ceil((region.right() + 1) * across)) - 1,
                              static_cast<int>(std::ceil((region.bottom() + 1) * down)) - 1));
    const QImage part = toImage(decodeRegion(resultPath, toRegion(scaled), budget));
    // Scaled to the size the source part really decoded to, so the two images match. The aspect
    // ratio is ignored because outward rounding shifts it a little: 13 columns stand for 12.5 in
    // the example above.
    return part.isNull() || originalSize.isEmpty()
               ? part
               : part.scaled(originalSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Keeps the estimation from taking new pictures while the picture the user looks at is made.
class EstimationHold
{
public:
    explicit EstimationHold(CPreZipManager& estimator) : m_estimator(estimator)
    {
        m_estimator.setHeld(true);
    }
    // Lifting the hold here also covers a compression that throws.
    ~EstimationHold() { m_estimator.setHeld(false); }
    EstimationHold(const EstimationHold&) = delete;
    EstimationHold& operator=(const EstimationHold&) = delete;

private:
    CPreZipManager& m_estimator;
};

} // namespace

// The worker starts before the signals are connected. That works because it has no picture until
// show() is called, so it only waits and emits nothing.
ComparedPreview::ComparedPreview(const std::atomic<bool>& isRunning, MemoryBudget& budget,
                                 CPreZipManager& estimator, const std::string& cacheFolder,
                                 std::uint64_t cacheBytes)
    : m_isRunning(isRunning), m_budget(budget), m_estimator(estimator),
      m_cache(cacheFolder, cacheBytes), m_worker([this] { work(); })
{
    // This object lives on the window thread, so the worker's outcomes arrive there queued.
    connect(this, &ComparedPreview::originalMade, this,
            [this](std::uint64_t generation, const QImage& fitted, const QSize& size) {
                if (wanted(generation))
                    m_view->showComparedOriginal(fitted, size);
            });
    connect(this, &ComparedPreview::resultMade, this,
            [this](std::uint64_t generation, const QImage& fitted) {
                if (wanted(generation))
                    m_view->showComparedResult(fitted);
            });
    connect(this, &ComparedPreview::resultFailed, this,
            [this](std::uint64_t generation, FailureKind kind) {
                if (wanted(generation))
                    m_view->showResultFailed(kind);
            });
    connect(this, &ComparedPreview::regionMade, this,
            [this](std::uint64_t generation, const QRect& region, const QImage& original,
                   const QImage& result) {
                if (wanted(generation))
                    m_view->showComparedRegion(region, original, result);
            });
}

ComparedPreview::~ComparedPreview()
{
    // The worker uses the members, so it has to be joined before they are destroyed; destroying a
    // thread that is still joinable would end the program.
    shutdown();
}

void ComparedPreview::setView(ComparedPictureView* view)
{
    // Not guarded by m_mutex: the worker never touches the view, only the window thread does.
    m_view = view;
}

bool ComparedPreview::isShowing(const PictureItem& item) const
{
    std::lock_guard lock(m_mutex);
    // Only the path is compared, so an item with the same path but newer details still counts as
    // showing; show() restarts regardless.
    return m_item && m_item->sourcePath == item.sourcePath;
}

void ComparedPreview::show(const PictureItem& item)
{
    std::lock_guard lock(m_mutex);
    m_item = item;
    restart(true);
}

void ComparedPreview::clear()
{
    std::lock_guard lock(m_mutex);
    m_item.reset();
    restart(false);
}

void ComparedPreview::setLevel(int level)
{
    {
        std::lock_guard lock(m_mutex);
        // An unchanged level returns early so that the current result is not given up and made
        // again.
        if (level == m_level || level < 0 || level > 100)
            return;
        // Stored even with no picture on show, so the next show() starts with it.
        m_level = level;
        if (!m_item)
            return;
        restart(false);
    }
    // Called after the lock is released: a view that calls back, for instance into level(), would
    // otherwise lock a mutex its own thread already holds.
    if (m_view)
        m_view->showResultPreparing();
}

void ComparedPreview::setOutputOptions(const OutputOptions& options)
{
    {
        std::lock_guard lock(m_mutex);
        if (options == m_options)
            return;
        m_options = options;
        if (!m_item)
            return;
        restart(false);
    }
    if (m_view)
        m_view->showResultPreparing();
}

void ComparedPreview::setFitBox(FitBox box)
{
    std::lock_guard lock(m_mutex);
    if (box.columns == m_box.columns && box.rows == m_box.rows)
        return;
    m_box = box;
    if (!m_item)
        return;
    // The source is decoded again for the new box, while the result only needs refitting from its
    // file. If that file is not made yet, the refit waits for it.
    m_originalWanted = true;
    m_refitWanted = true;
    m_changed.notify_all();
}

void ComparedPreview::setGoal(const CompressionGoal& goal)
{
    {
        std::lock_guard lock(m_mutex);
        // Goals are compared by their key, the same text that tells their results apart in the
        // cache.
        if (goal.key() == m_goal.key())
            return;
        m_goal = goal;
        if (!m_item)
            return;
        restart(false);
    }
    if (m_view)
        m_view->showResultPreparing();
}

int ComparedPreview::level() const
{
    std::lock_guard lock(m_mutex);
    return m_level;
}

void ComparedPreview::requestRegion(const QRect& region)
{
    std::lock_guard lock(m_mutex);
    if (!m_item)
        return;
    m_region = region;
    m_changed.notify_all();
}

void ComparedPreview::setLoadsPending(bool pending)
{
    std::lock_guard lock(m_mutex);
    // Told once per added picture: waking the worker each time would cost a switch each.
    if (pending == m_loadsPending && pending)
        return;
    // A repeated false still wakes the worker. The end of a batch run arrives this way, and the
    // change of m_isRunning alone does not signal m_changed.
    m_loadsPending = pending;
    m_changed.notify_all();
}

void ComparedPreview::shutdown()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        m_changed.notify_all();
    }
    // A second call, such as the destructor's after an explicit shutdown, finds nothing to join.
    if (m_worker.joinable())
        m_worker.join();
    // Signals still queued now fail the check in wanted() and are dropped.
    m_view = nullptr;
}

void ComparedPreview::restart(bool original)
{
    ++m_generation;
    m_originalWanted = original && m_item.has_value();
    m_resultWanted = m_item.has_value();
    m_refitWanted = false;
    m_resultPath.clear();
    // A region not started yet survives a change of level, options or goal and is then cut from
    // the new result. For another picture its coordinates would mean nothing.
    if (!m_item || original)
        m_region.reset();
    m_changed.notify_all();
}

// Called under m_mutex as the wait condition. It has to agree with the branches in work(): a case
// that is true here but handled by none of them would make the worker spin.
bool ComparedPreview::hasWork() const
{
    // The regions need the result, so they wait for it, and the result waits for a batch run.
    const bool free = !m_loadsPending && !m_isRunning;
    return (m_originalWanted && !m_loadsPending) || (m_resultWanted && free) ||
           (refitReady() && !m_loadsPending) || (m_region.has_value() && !m_resultWanted);
}

// Checked on delivery rather than when emitting, because a new request can come in while the
// signal is queued.
bool ComparedPreview::wanted(std::uint64_t generation) const
{
    if (!m_view)
        return false;
    std::lock_guard lock(m_mutex);
    return generation == m_generation;
}

std::string ComparedPreview::makeResult(const PictureItem& item, int level,
                                        const OutputOptions& options, const CompressionGoal& goal)
{
    // A goal's result does not depend on the level.
    const std::string key = goal.kind == GoalKind::Level
                                ? ResultCache::keyOf(item, level, options)
                                : goal.key() + "-" + ResultCache::keyOf(item, 0, options);
    // With a goal set, the key holds level 0 whatever the level is, so moving from level 5 to 6
    // can find the same file. A hit skips both the compression and the hold on the estimation.
    std::string path = m_cache.find(key);
    if (!path.empty())
        return path;
    CompressionSettings settings = CompressionSettings::forBatch(level);
    settings.output = options;
    settings.goal = goal;
    ScopedFile made(m_cache.newFile(key));
    {
        const EstimationHold hold(m_estimator);
        writeResultPicture(item, settings, m_budget, made.path());
    }
    path = m_cache.store(key, made.path());
    // Released only once the cache has taken the file; if writing or storing throws, the guard
    // still holds the path.
    made.release();
    return path;
}

void ComparedPreview::work()
{
    // Each pass does one job in a fixed order: source, result, refit, region. Starting over after
    // each lets a newer request be seen before less urgent work.
    for (;;) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_stop || hasWork(); });
        if (m_stop)
            return;
        const std::uint64_t generation = m_generation;
        // There is a picture whenever hasWork() is true, since restart() without one clears every
        // request and the other setters ask for nothing.
        const PictureItem item = *m_item;
        const FitBox box = m_box;

        if (m_originalWanted && !m_loadsPending) {
            // Cleared before unlocking, so a box changed during the decoding sets it again and is
            // not lost.
            m_originalWanted = false;
            lock.unlock();
            try {
                QImage fitted = toImage(decodeFitted(item.sourcePath, m_budget, box));
                const QSize size(static_cast<int>(item.width), static_cast<int>(item.height));
                emit originalMade(generation, fitted, size);
            } catch (const std::exception&) {
                // The stored preview stays on show; the result reports what is wrong.
            }
            continue;
        }

        if (m_resultWanted && !m_loadsPending && !m_isRunning) {
            const int level = m_level;
            const OutputOptions options = m_options;
            const CompressionGoal goal = m_goal;
            lock.unlock();
            std::string path;
            QImage fitted;
            std::optional<FailureKind> failure;
            try {
                path = makeResult(item, level, options, goal);
                fitted = toImage(decodeFitted(path, m_budget, box));
            } catch (const std::exception& error) {
                failure = failureKindOf(error);
            }
            lock.lock();
            // Checked before m_resultWanted is cleared, which would otherwise wipe out the newer
            // request. The file just made stays in the cache under its own key.
            if (generation != m_generation)
                continue;
            m_resultWanted = false;
            // Empty after a failure, which rules out a refit and leaves a region with the source
            // side only.
            m_resultPath = path;
            // Fitted into the box it started with: only a box changed since needs another.
            if (box.columns == m_box.columns && box.rows == m_box.rows)
                m_refitWanted = false;
            lock.unlock();
            if (failure)
                emit resultFailed(generation, *failure);
            else
                emit resultMade(generation, fitted);
            continue;
        }

        if (refitReady() && !m_loadsPending) {
            m_refitWanted = false;
            const std::string path = m_resultPath;
            lock.unlock();
            try {
                emit resultMade(generation, toImage(decodeFitted(path, m_budget, box)));
            } catch (const std::exception&) {
                // The result fitted before stays on show, resized.
            }
            continue;
        }

        // m_isRunning can turn true between hasWork() and the result branch, so control can get
        // here with no region, or with one whose result is still to be made.
        if (!m_region || m_resultWanted)
            continue;
        const QRect region = *m_region;
        // Taken out before unlocking, so a region asked for during the decoding is kept for the
        // next pass.
        m_region.reset();
        const std::string resultPath = m_resultPath;
        lock.unlock();
        try {
            QImage original = toImage(decodeRegion(item.sourcePath, toRegion(region), m_budget));
            QImage result;
            if (!resultPath.empty())
                result = resultRegion(resultPath, item, region, original.size(), m_budget);
            emit regionMade(generation, region, original, result);
        } catch (const std::exception&) {
            // The fitted pictures stay on show, enlarged.
        }
    }
}
