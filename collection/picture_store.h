#pragma once

#include "collection/file_stamp.h"
#include "collection/picture_id.h"
#include "engine/failure_kind.h"
#include "engine/output_options.h"
#include "engine/picture_item.h"

#include <QImage>

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

/// Equal but for which pictures a run leaves out: every output comes out the same.
inline bool sameOutputs(OutputOptions a, const OutputOptions& b)
{
    a.includeCompressed = b.includeCompressed;
    return a == b;
}

/// What the last batch run did with a picture.
struct RunOutcome
{
    enum State
    {
        None,    ///< not part of the last run, or not reached by it
        Written, ///< its output was written, writtenBytes long
        Failed   ///< its output could not be made, for error
    };
    State state = None;
    std::uint64_t writtenBytes = 0;
    std::string error;
    FailureKind failure = FailureKind::Other; ///< the kind of that failure
    int level = -1;                           ///< the level the run worked at
    std::string
        outputFolder;       ///< the folder chosen for the run's outputs; empty: beside each source
    std::string outputPath; ///< the file written
    /// The output's pixel size where the target size made the picture smaller to fit, else 0.
    PixelSize shrunkToFit;
};

/// Everything known of one listed picture.
struct PictureRecord
{
    PictureId id = 0;
    PictureItem item;
    /// The bitmap the tile view draws; null until loaded or when the picture cannot be read.
    QImage thumbnail;
    /// The source file as its details were read: when it differs from the file's now, the file
    /// was changed or replaced and is read again.
    FileStamp sourceStamp;
    /// Why the picture could not be read when its details were loaded; empty when it was read.
    std::string loadError;
    FailureKind loadFailure = FailureKind::Other; ///< the kind of that failure

    /// The size a run at each level writes: 0 = not known yet, `failedEstimate` = cannot be made.
    std::array<std::uint32_t, 101> sizeByLevel{};
    /// Luma SSIM of that output to the source, where sizeByLevel holds a size.
    std::array<float, 101> similarityByLevel{};
    /// Why no output can be made, where sizeByLevel holds `failedEstimate`.
    std::array<FailureKind, 101> estimateFailureByLevel{};
    /// The estimate's pixel size where the target size made the picture smaller to fit, else 0;
    /// the target does not depend on the level.
    PixelSize shrunkToFit;
    RunOutcome run;
    /// Frames of the source as the last estimate or run found them; an animation's results hold
    /// its first frame only.
    std::size_t sourceFrames = 1;
    /// The file carries this program's mark: a run leaves it out unless asked to include it.
    bool madeHere = false;
    /// The person asked for this picture to be compressed although this program made it; kept
    /// while it is listed, never saved.
    bool includedByHand = false;

    static constexpr std::uint32_t failedEstimate = 0xFFFFFFFF;

    /// True when a run with the options leaves the picture out: this program made it, and
    /// neither the options nor the person include it.
    bool leftOut(const OutputOptions& options) const
    {
        return madeHere && !options.includeCompressed && !includedByHand;
    }
};

/// The one store of the listed pictures, in list order, each found by its id. Every operation
/// takes the lock for its own duration only and hands out copies, so any thread may call it;
/// pictures are added, removed and put in order on the window thread only.
class PictureStore
{
public:
    /// Adds a picture at the end and returns its new id.
    PictureId add(PictureItem item);
    /// Deletes the picture's preview file and forgets it; false when it was not listed.
    bool remove(PictureId id);
    /// Deletes every preview file and empties the store.
    void clear();

    int count() const;
    /// The ids in list order.
    std::vector<PictureId> ids() const;
    /// A copy of the picture's record; nullopt when it is not (or no longer) listed.
    std::optional<PictureRecord> record(PictureId id) const;
    /// The id of the picture added from exactly this source path, or 0.
    PictureId idOfSource(const std::string& sourcePath) const;

    /// Calls look with the picture's record under the lock, without copying it; false when it is
    /// not listed. look must be short and must not call back into the store.
    bool read(PictureId id, const std::function<void(const PictureRecord&)>& look) const;
    /// Calls look with every record in list order under the lock; the same rules as read().
    void readAll(const std::function<void(const PictureRecord&)>& look) const;
    /// Changes a listed picture under the lock; false (nothing changed) when it is gone. change
    /// must be short and must not call back into the store.
    bool update(PictureId id, const std::function<void(PictureRecord&)>& change);
    /// The picture's file changed: everything read from it (details, estimates of every goal, the
    /// last run's outcome) is forgotten, so it is loaded and estimated again; false when it is
    /// not listed.
    bool forgetSourceReadings(PictureId id);
    /// Empties every picture's estimates (what they were made with changed), kept ones included.
    void forgetEstimates();
    /// Keeps every picture's estimates under the key from and brings back those kept under to
    /// (none where nothing was kept), so going back to a goal shows its sizes without compressing.
    void switchEstimates(const std::string& from, const std::string& to);
    /// Forgets every picture's last run outcome (what outputs are made with changed).
    void forgetRunOutcomes();
    /// Forgets the last run outcome of these pictures (a new run makes them again).
    void forgetRunOutcomes(const std::vector<PictureId>& ids);
    /// Puts the pictures in the order `before` gives (true when the first record comes before the
    /// second); pictures it finds equal keep their order. before must be short and must not call
    /// back into the store.
    void sortBy(const std::function<bool(const PictureRecord&, const PictureRecord&)>& before);

private:
    std::deque<PictureRecord>::iterator position(PictureId id);
    PictureRecord* find(PictureId id);
    const PictureRecord* find(PictureId id) const;

    mutable std::mutex m_mutex;
    // A deque, so adding thousands of pictures never moves the records already there; ids grow
    // along it, so a record is found by binary search. The list order is kept apart, so sorting
    // moves ids, not records.
    std::deque<PictureRecord> m_records;
    std::vector<PictureId> m_order;
    std::unordered_map<std::string, PictureId> m_bySource;
    PictureId m_nextId = 1;
    // Estimates of the goals not chosen now, by goal key; apart from the records, so copying a
    // record never copies them.
    struct KeptEstimates
    {
        std::array<std::uint32_t, 101> sizes{};
        std::array<float, 101> similarities{};
        std::array<FailureKind, 101> failures{};
        PixelSize shrunkToFit;
    };
    std::unordered_map<std::string, std::unordered_map<PictureId, KeptEstimates>> m_keptEstimates;
};
