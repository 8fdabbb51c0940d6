/*
 * Turns a collection's signals into rows of text and logs that tests can compare. watch() connects
 * the handlers; those about one picture find its row by id, read its record from the store again
 * and rebuild all four texts, so a row shows the record as it is when the signal is handled. Run
 * signals also fill lists of their own, and ask() replays scripted answers. The rows and ids lists
 * change together, index for index. watch() has to come first, because both refreshing and ask()
 * go through m_collection.
 */
#include "test_window.h"

#include "collection/picture_collection.h"
#include "core/text_utils.h"

#include <algorithm>

namespace {

QString sizeText(std::uint64_t bytes)
{
    return QString::fromStdString(formatSize(static_cast<std::uint32_t>(bytes)));
}

} // namespace

void TestWindow::watch(PictureCollection& collection)
{
    m_collection = &collection;
    // Replacing the receiver destroys the former one, which drops its connections, so a collection
    // watched earlier can no longer touch the rows. Only rows and ids start afresh; the event log
    // and the other lists carry on from one collection to the next.
    m_receiver = std::make_unique<QObject>();
    rows.clear();
    ids.clear();
    QObject* receiver = m_receiver.get();
    const CollectionEvents* source = &collection.events();
    QObject::connect(source, &CollectionEvents::pictureAdded, receiver,
                     [this](PictureId id) { append(id); });
    QObject::connect(source, &CollectionEvents::addEnded, receiver,
                     [this](PictureId first) { addEnds.push_back(first); });
    QObject::connect(source, &CollectionEvents::pictureRemoved, receiver, [this](PictureId id) {
        // The row is found once, before either list shrinks, and both lose the same index, which
        // keeps ids matched to rows.
        if (const int row = rowOf(id); row >= 0) {
            rows.erase(rows.begin() + row);
            ids.erase(ids.begin() + row);
        }
    });
    QObject::connect(source, &CollectionEvents::picturesCleared, receiver, [this] {
        rows.clear();
        ids.clear();
    });
    QObject::connect(source, &CollectionEvents::includedChanged, receiver,
                     [this](PictureId id) { refresh(id); });
    QObject::connect(source, &CollectionEvents::sourceChanged, receiver,
                     [this](PictureId id) { refresh(id); });
    QObject::connect(source, &CollectionEvents::detailsRead, receiver, [this](PictureId id) {
        const int row = rowOf(id);
        // Column 1 leaves "loading" once the record is marked loaded, for an unreadable picture
        // too. Comparing it before and after the refresh logs "loaded" just once, even if the
        // signal comes again for the same picture.
        const bool wasLoading = row >= 0 && rows[row][1] == loading();
        if (refresh(id) && wasLoading && rows[row][1] != loading())
            log(QStringLiteral("loaded"), id);
    });
    QObject::connect(
        source, &CollectionEvents::estimateReady, receiver, [this](PictureId id, int level) {
            // An estimate of a level left meanwhile is not on show.
            if (level != m_collection->level() || !refresh(id))
                return;
            // A picture the last run reached at this level keeps showing that.
            bool runShown = false;
            m_collection->store().read(id, [&](const PictureRecord& record) {
                runShown = record.run.state != RunOutcome::None && record.run.level == level;
            });
            // The refresh above succeeded, so the row exists and the index cannot be -1. A text
            // still at "estimating" logs nothing, yet onEstimate is called all the same.
            const QString& shown = rows[rowOf(id)][3];
            if (!runShown && shown == QStringLiteral("no estimate"))
                log(QStringLiteral("no size"), id);
            else if (!runShown && shown != estimating())
                log(QStringLiteral("size"), id);
            if (onEstimate)
                onEstimate(rowOf(id));
        });
    QObject::connect(source, &CollectionEvents::levelChanged, receiver, [this] { refreshAll(); });
    QObject::connect(source, &CollectionEvents::estimatesRestarted, receiver,
                     [this] { refreshAll(); });
    QObject::connect(source, &CollectionEvents::runStarted, receiver, [this](int total) {
        int outcomes = 0;
        // Counted while the start is being handled, so 0 means that no outcome of an earlier run
        // is left in the store.
        m_collection->store().readAll([&outcomes](const PictureRecord& record) {
            if (record.run.state != RunOutcome::None)
                ++outcomes;
        });
        outcomesAtRunStart.push_back(outcomes);
        loadingShown = true;
        loadingStates.emplace_back(0, total);
        refreshAll();
    });
    QObject::connect(source, &CollectionEvents::pictureWritten, receiver, [this](PictureId id) {
        if (refresh(id))
            log(QStringLiteral("size"), id);
    });
    QObject::connect(source, &CollectionEvents::pictureFailed, receiver, [this](PictureId id) {
        if (refresh(id))
            log(QStringLiteral("failed"), id);
    });
    QObject::connect(source, &CollectionEvents::runProgress, receiver, [this](int done, int total) {
        loadingStates.emplace_back(done, total);
        events << QStringLiteral("progress %1").arg(done - 1);
        if (onProgress)
            onProgress(done, total);
    });
    QObject::connect(source, &CollectionEvents::runStopping, receiver,
                     [this](int inProgress) { stoppings.push_back(inProgress); });
    QObject::connect(source, &CollectionEvents::runEnded, receiver,
                     [this](const RunAccount& account) {
                         loadingShown = false;
                         ++hides;
                         accounts.push_back(account);
                         // Same index as the run's account. A value of 7 means events[0] to
                         // events[6] came before the end and anything from events[7] on came after
                         // it.
                         eventsAtRunEnd.push_back(events.size());
                         if (!account.failures.empty())
                             failureReports.emplace_back(account.failures, account.total);
                         refreshAll();
                     });
}

int TestWindow::ask(const CollectionQuestion& question)
{
    questions.push_back(question);
    // The two counts differ while the signal for an added or removed picture has yet to be
    // handled.
    viewsAtPrompt.emplace_back(static_cast<int>(rows.size()), m_collection->store().count());
    if (answers.empty())
        return 1;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
}

int TestWindow::rowOf(PictureId id) const
{
    // Pictures are added at the end with growing ids, so the ids ascend along the rows.
    const auto found = std::lower_bound(ids.begin(), ids.end(), id);
    // lower_bound gives the first id not below the one sought, so equality must still be checked:
    // with ids 2, 5, 9, id 5 gives row 1, while 6 lands on 9 and gives -1.
    return found != ids.end() && *found == id ? static_cast<int>(found - ids.begin()) : -1;
}

void TestWindow::append(PictureId id)
{
    // The id goes in before the refresh, which finds the row through it.
    ids.push_back(id);
    rows.push_back({loading(), loading(), loading(), estimating()});
    refresh(id);
}

bool TestWindow::refresh(PictureId id)
{
    const int row = rowOf(id);
    if (row < 0)
        return false;
    const OutputOptions options = m_collection->outputOptions();
    m_collection->store().read(
        id, [&](const PictureRecord& record) { rows[row] = texts(record, options); });
    // True says that the row exists, not that its text changed; handlers that care compare the
    // texts themselves.
    return true;
}

void TestWindow::refreshAll()
{
    for (const PictureId id : ids)
        refresh(id);
}

TestWindow::Row TestWindow::texts(const PictureRecord& record, const OutputOptions& options) const
{
    Row row{loading(), loading(), loading(), estimating()};
    const int level = m_collection->level();
    const RunOutcome& run = record.run;
    const std::uint32_t size = record.sizeByLevel[static_cast<std::size_t>(level)];
    // The order of these tests is the precedence. A run outcome counts only at its own level: a
    // picture written at level 2 shows its estimate again when the level is 3. The failedEstimate
    // mark is tested before the size, or it would be printed as a byte count, and a size of 0
    // keeps "estimating".
    if (record.leftOut(options))
        row[3] = QStringLiteral("left out");
    else if (run.state == RunOutcome::Written && run.level == level)
        row[3] = sizeText(run.writtenBytes);
    else if (run.state == RunOutcome::Failed && run.level == level)
        row[3] = QStringLiteral("failed: ") + QString::fromStdString(run.error);
    else if (!record.loadError.empty() || size == PictureRecord::failedEstimate)
        row[3] = QStringLiteral("no estimate");
    else if (size != 0)
        row[3] = sizeText(size);
    // The estimate cell is already set, so a picture without details can show "left out" or a size
    // there while its other three cells stay at "loading".
    if (!record.item.isLoaded)
        return row;
    row[0] = QString::fromStdString(record.item.fileName);
    if (!record.loadError.empty()) {
        row[1] = QStringLiteral("unreadable: ") + QString::fromStdString(record.loadError);
        row[2] = QStringLiteral("no estimate");
    } else {
        row[1] = QStringLiteral("%1*%2").arg(record.item.width).arg(record.item.height);
        row[2] = sizeText(record.item.originalSize);
    }
    return row;
}

void TestWindow::log(const QString& what, PictureId id)
{
    // The number is the row at this moment: once row 0 is removed, the picture that logged as 1
    // logs as 0.
    events << QStringLiteral("%1 %2").arg(what).arg(rowOf(id));
}
