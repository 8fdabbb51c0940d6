#pragma once

#include "engine/compression_goal.h"
#include "engine/failure_kind.h"
#include "engine/output_options.h"
#include "engine/picture_io.h"
#include "engine/picture_item.h"
#include "engine/result_cache.h"

#include <QImage>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class CPreZipManager;
class MemoryBudget;

/// What shows the selected picture beside its result. Called on the window thread only.
class ComparedPictureView
{
public:
    virtual ~ComparedPictureView() = default;
    /// The source fitted into the pane, and the picture's own size.
    virtual void showComparedOriginal(const QImage& fitted, const QSize& pictureSize) = 0;
    /// The result at the current level and options is being made.
    virtual void showResultPreparing() = 0;
    /// The result fitted into the pane as the source is.
    virtual void showComparedResult(const QImage& fitted) = 0;
    /// No result could be made, for the reason kind tells.
    virtual void showResultFailed(FailureKind kind) = 0;
    /// region (in the picture's pixels) of the source and of the result at full resolution; result
    /// is null when no result could be made.
    virtual void showComparedRegion(const QRect& region, const QImage& original,
                                    const QImage& result) = 0;
};

/// Makes, on a worker of its own, the result of the selected picture at the current level and
/// output options (the file a batch run writes), keeps it in a bounded cache on disk and decodes
/// what the view needs: both pictures fitted into the pane, and regions of both at full
/// resolution. The newest request wins: a result not started yet for an earlier picture, level
/// or options is given up. While a result is made the estimation takes no new picture; while a
/// batch runs no result is made, and while pictures load nothing is decoded but regions.
class ComparedPreview : public QObject
{
    Q_OBJECT

public:
    static constexpr std::uint64_t defaultCacheBytes = std::uint64_t(512) << 20;
    static constexpr int initialLevel = 5;

    /// The results go to cacheFolder (ending in "/"), at most cacheBytes of them.
    ComparedPreview(const std::atomic<bool>& isRunning, MemoryBudget& budget,
                    CPreZipManager& estimator, const std::string& cacheFolder,
                    std::uint64_t cacheBytes = defaultCacheBytes);
    /// Runs shutdown().
    ~ComparedPreview() override;

    ComparedPreview(const ComparedPreview&) = delete;
    ComparedPreview& operator=(const ComparedPreview&) = delete;

    /// Window thread: where the pictures go; null for nowhere.
    void setView(ComparedPictureView* view);
    /// Window thread: true when item is the picture shown already.
    bool isShowing(const PictureItem& item) const;
    /// Window thread: compares item from now on.
    void show(const PictureItem& item);
    /// Window thread: compares nothing.
    void clear();
    /// Window thread: the result follows the level (and the options) from now on.
    void setLevel(int level);
    void setOutputOptions(const OutputOptions& options);
    void setGoal(const CompressionGoal& goal);
    int level() const;
    /// Window thread: both pictures are fitted into box from now on; the picture on show is
    /// fitted again.
    void setFitBox(FitBox box);
    /// Window thread: region (the picture's pixels) of both pictures at full resolution, after the
    /// result; replaces a region asked for before that has not been started.
    void requestRegion(const QRect& region);
    /// While pictures load, the picture on show is compared only once they are loaded: every
    /// loaded picture is shown in turn, and its stored preview stands in meanwhile. Clearing it,
    /// or the end of a batch run, starts what waits.
    void setLoadsPending(bool pending);
    /// Ends the worker after what it is doing and waits for it; nothing reaches the view after.
    void shutdown();

signals:
    // The worker's outcomes, made for the request of `generation`; they reach the view only while
    // that request is still the newest.
    void originalMade(std::uint64_t generation, const QImage& fitted, const QSize& pictureSize);
    void resultMade(std::uint64_t generation, const QImage& fitted);
    void resultFailed(std::uint64_t generation, FailureKind kind);
    void regionMade(std::uint64_t generation, const QRect& region, const QImage& original,
                    const QImage& result);

private:
    void work();
    /// Window thread: true while generation is the newest request and a view is set.
    bool wanted(std::uint64_t generation) const;
    /// Under m_mutex: a new picture, level or options; whatever was asked before is given up.
    void restart(bool original);
    bool hasWork() const;
    /// Under m_mutex: the result is made and wants fitting into a new box.
    bool refitReady() const { return m_refitWanted && !m_resultWanted && !m_resultPath.empty(); }
    std::string makeResult(const PictureItem& item, int level, const OutputOptions& options,
                           const CompressionGoal& goal);

    const std::atomic<bool>& m_isRunning;
    MemoryBudget& m_budget;
    CPreZipManager& m_estimator;
    // Only the worker uses the cache.
    ResultCache m_cache;
    ComparedPictureView* m_view = nullptr;

    // Guards everything below.
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::uint64_t m_generation = 0;
    std::optional<PictureItem> m_item;
    int m_level = initialLevel;
    OutputOptions m_options;
    FitBox m_box;
    CompressionGoal m_goal;
    bool m_originalWanted = false;
    bool m_resultWanted = false;
    // The result made is fitted again, into a box that changed since.
    bool m_refitWanted = false;
    std::optional<QRect> m_region;
    std::string m_resultPath;
    bool m_loadsPending = false;
    bool m_stop = false;

    std::thread m_worker;
};
