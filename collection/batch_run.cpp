#include "collection/picture_collection.h"

#include "collection/picture_loader.h"
#include "collection/qt_text.h"
#include "engine/batch_runner.h"

#include <QFileInfo>

#include <optional>
#include <vector>

void PictureCollection::startBatch(const QString& outputFolder)
{
    if (m_running)
        return;
    std::vector<PictureId> ids = m_store.ids();
    if (ids.empty())
        return;
    m_running = true;
    m_stopRequested = false;
    m_runStarted = 0;
    m_runReported = 0;
    // Loads in flight finish; the run loads what it reaches itself.
    m_loader.setPaused(true);
    m_store.forgetRunOutcomes();
    // Copied here, so the worker reads nothing that changes while it runs.
    BatchOptions options;
    options.settings = CompressionSettings::forBatch(m_level);
    options.settings.output = m_estimator.outputOptions();
    options.settings.goal = m_estimator.goal();
    options.customFolder = toUtf8(outputFolder);
    options.jobs = defaultJobs();
    emit m_events.runStarted(static_cast<int>(ids.size()));
    m_workers.start([this, ids = std::move(ids), options, level = m_level] {
        runBatchLoop(ids, options, level);
    });
}

void PictureCollection::stopRun()
{
    if (!m_running || m_stopRequested)
        return;
    m_stopRequested = true;
    emit m_events.runStopping(m_runStarted - m_runReported);
}

void PictureCollection::runBatchLoop(const std::vector<PictureId>& ids, const BatchOptions& options,
                                     int level)
{
    RunAccount account;
    account.total = static_cast<int>(ids.size());
    std::string lastFolder;
    runBatch(
        ids.size(), options, m_memoryBudget,
        [this, &ids](std::size_t i) -> std::optional<PictureItem> {
            if (m_stopRequested)
                return std::nullopt;
            ++m_runStarted;
            std::optional<PictureRecord> record = m_store.record(ids[i]);
            // Gone since the run started: nothing to read, and the failure goes nowhere.
            if (!record)
                return PictureItem{};
            if (!record->item.isLoaded) {
                loadPictureDetails(*record);
                storeLoadedDetails(m_store, *record);
                emit m_events.detailsRead(ids[i]);
            }
            return record->item;
        },
        [&](std::size_t i, const BatchPictureResult& picture) {
            const PictureId id = ids[i];
            if (!picture.started) {
                ++account.notStarted;
                return true;
            }
            ++m_runReported;
            const PictureStepResult& result = picture.result;
            RunOutcome outcome;
            outcome.level = level;
            if (result.ok()) {
                lastFolder = picture.outputFolder;
                outcome.state = RunOutcome::Written;
                outcome.writtenBytes = result.finalSize;
                ++account.written;
            } else {
                outcome.state = RunOutcome::Failed;
                outcome.error = result.error;
                ++account.failed;
            }
            std::string name;
            const bool listed = m_store.update(id, [&](PictureRecord& stored) {
                stored.run = outcome;
                // The size of the source as it was read for the run, which may have changed
                // since it was listed.
                if (result.originalSize != 0)
                    stored.item.originalSize = result.originalSize;
                name = stored.item.fileName;
            });
            if (result.ok()) {
                if (listed)
                    emit m_events.pictureWritten(id, result.finalSize);
            } else if (listed) {
                account.failures.push_back({fromUtf8(name), fromUtf8(result.error)});
                emit m_events.pictureFailed(id, fromUtf8(result.error));
            }
            emit m_events.runProgress(static_cast<int>(i) + 1, account.total);
            return true;
        });
    account.stopped = m_stopRequested;
    account.lastFolder = fromUtf8(lastFolder);
    emit m_events.runEnded(account);
}

void PictureCollection::onRunEnded(const RunAccount& account)
{
    m_running = false;
    m_stopRequested = false;
    m_loader.setPaused(false);
    m_estimator.resume();
    // A compared result waiting for the run is made now.
    m_compared.setLoadsPending(m_loader.isBusy());
    // A folder that is gone (the reason the run failed) has nothing to show.
    if (!account.lastFolder.isEmpty() && QFileInfo(account.lastFolder).isDir())
        m_prompts.openFolder(account.lastFolder);
}
