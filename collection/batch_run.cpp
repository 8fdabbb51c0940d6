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
    const OutputOptions output = m_estimator.outputOptions();
    // Pictures this program made are left out unless asked for: compressing them again would
    // only take quality away.
    std::vector<PictureId> ids;
    m_store.readAll([&](const PictureRecord& record) {
        if (!record.leftOut(output))
            ids.push_back(record.id);
    });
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
    options.settings.output = output;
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
        [this, &ids, &options](std::size_t i) -> std::optional<PictureItem> {
            if (m_stopRequested)
                return std::nullopt;
            std::optional<PictureRecord> record = m_store.record(ids[i]);
            // Gone since the run started: nothing to read, and the failure goes nowhere.
            if (!record) {
                ++m_runStarted;
                return PictureItem{};
            }
            if (!record->item.isLoaded) {
                loadPictureDetails(*record);
                storeLoadedDetails(m_store, *record);
                emit m_events.detailsRead(ids[i]);
                // Only now known to be one this program made.
                if (record->leftOut(options.settings.output))
                    return std::nullopt;
            }
            ++m_runStarted;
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
                if (result.sourceFrames > 1)
                    ++account.firstFrameOnly;
            } else {
                outcome.state = RunOutcome::Failed;
                outcome.error = result.error;
                outcome.failure = result.failure;
                ++account.failed;
            }
            std::string name;
            const bool listed = m_store.update(id, [&](PictureRecord& stored) {
                stored.run = outcome;
                if (result.ok())
                    stored.sourceFrames = result.sourceFrames;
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
                account.failures.push_back({fromUtf8(name), result.failure});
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
