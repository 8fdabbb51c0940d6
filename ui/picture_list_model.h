#pragma once

#include "collection/picture_id.h"
#include "engine/compression_goal.h"
#include "engine/output_options.h"
#include "ui/list_totals.h"

#include <QAbstractListModel>
#include <QString>

#include <unordered_map>
#include <vector>

class PictureCollection;
struct PictureRecord;

/// The pictures as the list and the tile view show them, one row per listed picture in list
/// order. It holds nothing of a picture but its id: every cell is read from the collection's
/// store when drawn, and the collection's events name the picture whose row changed, which the
/// model finds itself. Window thread only.
class PictureListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    /// The cells of a list row, left to right, as the list header names them.
    enum Column
    {
        NameColumn,
        PixelSizeColumn,
        OriginalSizeColumn,
        EstimatedSizeColumn,
        RemoveColumn,
        ColumnCount
    };
    /// QString: the text of the cell given by role - CellTextRole (a Column).
    static constexpr int CellTextRole = Qt::UserRole + 1;
    /// bool: the remove cell or tile close button can be clicked.
    static constexpr int RemoveEnabledRole = CellTextRole + int(ColumnCount);
    /// bool: the cell given by role - CellFailedRole tells of a failure.
    static constexpr int CellFailedRole = RemoveEnabledRole + 1;
    /// QString: the word for how far the estimate's result is from its source; empty when the row
    /// has no estimate.
    static constexpr int SimilarityWordRole = CellFailedRole + int(ColumnCount);
    /// bool: the change at the level is visible, so the row is marked.
    static constexpr int SimilarityVisibleRole = SimilarityWordRole + 1;
    /// QImage: the tile bitmap; null while loading.
    static constexpr int ThumbnailRole = SimilarityVisibleRole + 1;
    /// bool: the picture was loaded and cannot be read.
    static constexpr int UnreadableRole = ThumbnailRole + 1;
    /// QString: what the list says under the name: what the row's result leaves out of the
    /// source (the frames after an animation's first), that it cannot get under the target, that
    /// a picture this program made is compressed again; empty when nothing.
    static constexpr int NoteRole = UnreadableRole + 1;
    /// bool: the note asks the person to act, so it is drawn in the warning colour.
    static constexpr int NoteWarnsRole = NoteRole + 1;

    explicit PictureListModel(PictureCollection& collection, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    /// The picture of a row; 0 when out of range.
    PictureId idAt(int row) const;
    /// The row of a picture; -1 when it is not listed.
    int rowOf(PictureId id) const;

    /// What the list header sums up.
    ListTotals totals() const;

signals:
    /// The sums of totals() may have changed; told once per turn of the event loop.
    void totalsChanged();

private:
    struct Cells;

    /// options and goal: the collection's, read before the store is (no lock is taken inside
    /// another).
    Cells cellsOf(const PictureRecord& record, const OutputOptions& options,
                  const CompressionGoal& goal) const;
    void pictureChanged(PictureId id);
    void everyRowChanged();
    void scheduleTotals();
    /// Inserts the rows of the pictures added since the last time, in one step.
    void insertAdded();
    /// Takes the store's order, keeping the selection and the current picture.
    void followOrder();

    PictureCollection& m_collection;
    // In list order, which a sort changes.
    std::vector<PictureId> m_ids;
    // The row of each id, made again after a removal or a sort at the next look-up: events find
    // their row at once, and removing thousands of pictures never rebuilds it once per picture.
    mutable std::unordered_map<PictureId, int> m_rows;
    mutable bool m_rowsStale = false;
    // Added pictures whose rows come at the next turn of the event loop or the end of the add:
    // thousands of rows inserted one by one would cost both views a layout step each.
    std::vector<PictureId> m_added;
    // A batch run has reported on rows since the estimates were last asked for: the header sums
    // up the run.
    bool m_afterRun = false;
    bool m_totalsScheduled = false;
};
