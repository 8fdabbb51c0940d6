#pragma once

#include "collection/picture_id.h"
#include "engine/failure_kind.h"

#include <QMetaType>
#include <QObject>
#include <QString>

#include <cstdint>
#include <vector>

/// A picture whose output a batch run could not make, and why.
struct BatchFailure
{
    QString name;
    FailureKind kind = FailureKind::Other;
};

/// What a batch run did, told once it has ended.
struct RunAccount
{
    int total = 0;          ///< pictures in the run
    int written = 0;        ///< outputs written
    int failed = 0;         ///< outputs that could not be made
    int notStarted = 0;     ///< pictures a stop left alone
    int firstFrameOnly = 0; ///< outputs written of animations, which hold their first frame only
    bool stopped = false;
    /// The failures in list order.
    std::vector<BatchFailure> failures;
    /// The folders outputs were written into, each once, in list order.
    std::vector<QString> outputFolders;
    /// The one folder chosen for every output; empty when each went beside its source.
    QString chosenFolder;
};
Q_DECLARE_METATYPE(RunAccount)

/// Everything the picture collection tells its window, each with the picture it is about. Workers
/// emit these from their threads; a window connects to them from its own thread, so they arrive
/// queued, in the order they were emitted, after the store already holds what they announce.
/// This is the only way worker results reach the window.
class CollectionEvents : public QObject
{
    Q_OBJECT

signals:
    /// A picture was added at the end of the list (window thread, before the call that added it
    /// returns).
    void pictureAdded(PictureId id);
    /// One add (files, a folder tree, a drop) has ended; `first` is the first picture it listed
    /// or found listed already, 0 when none (window thread).
    void addEnded(PictureId first);
    /// A picture was taken off the list (window thread).
    void pictureRemoved(PictureId id);
    /// Every picture was taken off the list (window thread).
    void picturesCleared();
    /// The pictures were put in a new order, which the store's ids() give (window thread).
    void orderChanged();
    /// A picture's details (or why it cannot be read) are in the store.
    void detailsRead(PictureId id);
    /// A picture's file was changed or replaced since it was read: the store has forgotten what
    /// was read from it, which is being read again (window thread, or the batch worker, which
    /// reads it at once and tells detailsRead next).
    void sourceChanged(PictureId id);
    /// The person included a picture this program made in the next runs, or left it out again;
    /// the store holds the choice (window thread).
    void includedChanged(PictureId id);
    /// A picture's estimate at `level` is in the store.
    void estimateReady(PictureId id, int level);
    /// The level changed; every estimate at the new level is being made or comes from the cache.
    void levelChanged(int level);
    /// The output options changed: every estimate is made again.
    void estimatesRestarted();
    /// A batch run over `total` pictures started; every picture's last outcome was forgotten.
    void runStarted(int total);
    /// The run wrote the picture's output; the store holds its outcome.
    void pictureWritten(PictureId id, std::uint64_t bytes);
    /// The run could not make the picture's output; the store holds its outcome.
    void pictureFailed(PictureId id, const QString& reason);
    /// `done` of the run's `total` pictures are finished.
    void runProgress(int done, int total);
    /// Stop was asked for: no further picture starts; `inProgress` pictures are being finished.
    void runStopping(int inProgress);
    /// The run is over.
    void runEnded(const RunAccount& account);
};
