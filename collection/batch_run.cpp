#include "collection/picture_collection.h"

#include "collection/picture_loader.h"
#include "collection/qt_text.h"
#include "engine/batch_runner.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

BatchStart PictureCollection::startBatch(const QString& outputFolder)
{
    if (m_running)
        return BatchStart::NothingToRun;
    const OutputOptions output = m_estimator.outputOptions();
    const std::string folder = toUtf8(outputFolder);
    // Pictures this program made are left out unless asked for: compressing them again would
    // only take quality away. A picture an earlier run wrote with the same settings is done, so a
    // run after a stop goes on with the rest instead of making copies of what is there.
    struct Candidate
    {
        PictureId id;
        std::string written; ///< its output when it is done; empty when it is to be made
    };
    std::vector<Candidate> candidates;
    m_store.readAll([&](const PictureRecord& record) {
        if (record.leftOut(output))
            return;
        const RunOutcome& run = record.run;
        const bool done =
            run.state == RunOutcome::Written && run.level == m_level && run.outputFolder == folder;
        candidates.push_back({record.id, done ? run.outputPath : std::string()});
    });
    // Looked at outside the store's lock: an output deleted since is made again.
    std::vector<PictureId> ids;
    bool anyDone = false;
    for (const Candidate& candidate : candidates) {
        std::error_code error;
        if (!candidate.written.empty() &&
            std::filesystem::is_regular_file(candidate.written, error)) {
            anyDone = true;
            continue;
        }
        ids.push_back(candidate.id);
    }
    if (ids.empty())
        return anyDone ? BatchStart::AllDone : BatchStart::NothingToRun;
    m_running = true;
    m_stopRequested = false;
    m_runStarted = 0;
    m_runReported = 0;
    // Loads in flight finish; the run loads what it reaches itself.
    m_loader.setPaused(true);
    m_store.forgetRunOutcomes(ids);
    // Copied here, so the worker reads nothing that changes while it runs.
    BatchOptions options;
    options.settings = CompressionSettings::forBatch(m_level);
    options.settings.output = output;
    options.settings.goal = m_estimator.goal();
    options.customFolder = folder;
    options.jobs = defaultJobs();
    emit m_events.runStarted(static_cast<int>(ids.size()));
    m_workers.start([this, ids = std::move(ids), options, level = m_level] {
        runBatchLoop(ids, options, level);
    });
    return BatchStart::Started;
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
    account.chosenFolder = fromUtf8(options.customFolder);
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
            // A file changed since it was read is read again, so its row tells of what is written.
            if (record->item.isLoaded &&
                fileStampOf(record->item.sourcePath) != record->sourceStamp &&
                m_store.forgetSourceReadings(ids[i])) {
                emit m_events.sourceChanged(ids[i]);
                record->item.isLoaded = false;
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
            outcome.outputFolder = options.customFolder;
            if (result.ok()) {
                const QString folder = fromUtf8(picture.outputFolder);
                if (std::find(account.outputFolders.begin(), account.outputFolders.end(), folder) ==
                    account.outputFolders.end())
                    account.outputFolders.push_back(folder);
                outcome.state = RunOutcome::Written;
                outcome.writtenBytes = result.finalSize;
                outcome.outputPath = result.outputPath;
                outcome.shrunkToFit = {result.goal.columns, result.goal.rows};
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
    emit m_events.runEnded(account);
}

void PictureCollection::onRunEnded()
{
    m_running = false;
    m_stopRequested = false;
    m_loader.setPaused(false);
    m_estimator.resume();
    // A compared result waiting for the run is made now.
    m_compared.setLoadsPending(m_loader.isBusy());
}
