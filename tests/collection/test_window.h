#pragma once

#include "collection/collection_events.h"
#include "collection/collection_prompts.h"
#include "collection/picture_id.h"
#include "engine/output_options.h"

#include <QObject>
#include <QStringList>

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class PictureCollection;
struct PictureRecord;

/// The window side of a collection kept in memory: it answers the collection's prompts from a
/// script and follows the collection's events as a window does, keeping one row of texts per
/// picture in list order and a log of what arrived, so tests can check what a person would have
/// seen.
class TestWindow : public CollectionPrompts
{
public:
    static QString loading() { return QStringLiteral("loading"); }
    static QString estimating() { return QStringLiteral("estimating"); }

    /// Name, pixel size, original size, estimated size.
    using Row = std::array<QString, 4>;

    /// Follows this collection's events from now on, starting with no rows.
    void watch(PictureCollection& collection);

    int ask(const CollectionQuestion& question) override;
    QStringList chooseFiles() override { return chosenFiles; }

    /// The row of a picture, -1 when it has none.
    int rowOf(PictureId id) const;

    /// One row per picture in list order: "loading" until its details are read, then its name,
    /// "width*height" (or "unreadable: " + reason) and its size as formatSize gives it; the
    /// estimated size at the collection's level as formatSize gives it, "left out" for a picture
    /// a run leaves out, "estimating",
    /// "no estimate", or, after a run at that level, the written size or "failed: " + reason.
    std::vector<Row> rows;
    /// The picture of each row.
    std::vector<PictureId> ids;
    /// "loaded i" when row i's details first show, "size i" when an estimate or a written output
    /// shows its size, "no size i" when it shows that no estimate can be made, "failed i" when
    /// the run could not make its output, "progress i" when the run has finished i + 1 pictures.
    QStringList events;
    std::vector<CollectionQuestion> questions;
    /// The row count, and the collection's picture count, when each question was asked.
    std::vector<std::pair<int, int>> viewsAtPrompt;
    std::deque<int> answers; ///< prompt results to give, then 1
    QStringList chosenFiles;
    /// The first picture of each add that has ended.
    std::vector<PictureId> addEnds;
    /// (0, total) when a run starts, (done, total) at each of its steps.
    std::vector<std::pair<int, int>> loadingStates;
    /// The pictures in progress each time stopping was announced.
    std::vector<int> stoppings;
    /// Each run's account, with the event count when it arrived.
    std::vector<RunAccount> accounts;
    std::vector<qsizetype> eventsAtRunEnd;
    /// Each run's failures with its picture count, for runs that had any.
    std::vector<std::pair<std::vector<BatchFailure>, int>> failureReports;
    /// Pictures holding a run outcome when each run's start arrived.
    std::vector<int> outcomesAtRunStart;
    bool loadingShown = false;
    int hides = 0;
    /// Called with the row after an estimate has been shown.
    std::function<void(int)> onEstimate;
    /// Called with each run step after it has been recorded.
    std::function<void(int, int)> onProgress;

private:
    void append(PictureId id);
    /// Shows the picture's record as it is now; false when the picture has no row.
    bool refresh(PictureId id);
    void refreshAll();
    /// options: the collection's, read before the store is.
    Row texts(const PictureRecord& record, const OutputOptions& options) const;
    void log(const QString& what, PictureId id);

    PictureCollection* m_collection = nullptr;
    // Receives the events on this thread; replaced for each collection watched.
    std::unique_ptr<QObject> m_receiver;
};
