/*
 * Presents a picture collection as a flat list model and sums it up for a header. The model holds
 * just the ids in row order; everything shown is worked out from the stored record when a view
 * asks through data(). Collection events change the id list or announce changed rows, and most of
 * them also schedule one totalsChanged(), after which totals() reads the whole store afresh. Added
 * pictures wait in a separate list until they are inserted as one block. An id-to-row map is
 * rebuilt only when a lookup finds it out of date.
 */
#include "ui/picture_list_model.h"

#include "collection/picture_collection.h"
#include "collection/qt_text.h"
#include "ui/row_texts.h"
#include "ui/similarity_words.h"

#include <QCoreApplication>
#include <QImage>
#include <QTimer>

#include <algorithm>
#include <optional>

/// What one row shows, worked out from the picture's record at the current level.
struct PictureListModel::Cells
{
    // Has no slot for the remove cell, whose text is the same in every row. RemoveColumn therefore
    // has to stay the last column.
    QString text[RemoveColumn];
    bool failed[RemoveColumn] = {};
    /// The estimate's similarity, where the estimated size is an estimate.
    std::optional<double> similarity;
    // Lines for the tooltip only; unlike the notes they are not drawn in the row.
    QStringList reasons;
    /// Said under the name: an animation is compressed to its first frame, a picture cannot get
    /// under the target, a picture this program made is compressed again.
    QStringList notes;
    /// One of the notes asks the person to act.
    bool noteWarns = false;
    QImage thumbnail;
    bool unreadable = false;
};

PictureListModel::PictureListModel(PictureCollection& collection, QObject* parent)
    : QAbstractListModel(parent), m_collection(collection)
{
    const CollectionEvents* events = &collection.events();
    connect(events, &CollectionEvents::pictureAdded, this, [this](PictureId id) {
        m_afterRun = false;
        // Only the first waiting picture starts the timer, so 500 pictures added in one go become
        // one insertion instead of 500.
        if (m_added.empty())
            QTimer::singleShot(0, this, &PictureListModel::insertAdded);
        m_added.push_back(id);
    });
    // Connected before the views: they find the first picture of the add among the rows.
    connect(events, &CollectionEvents::addEnded, this, &PictureListModel::insertAdded);
    connect(events, &CollectionEvents::pictureRemoved, this, [this](PictureId id) {
        // A picture removed while still waiting has no row yet; taking it off the list is all it
        // needs.
        std::erase(m_added, id);
        const auto found = std::find(m_ids.begin(), m_ids.end(), id);
        if (found == m_ids.end())
            return;
        const int row = static_cast<int>(found - m_ids.begin());
        m_afterRun = false;
        beginRemoveRows({}, row, row);
        m_ids.erase(found);
        // Each row below the removed one moves up by one, so the map's numbers no longer hold.
        // rowOf() rebuilds it when next asked.
        m_rowsStale = true;
        endRemoveRows();
        scheduleTotals();
    });
    connect(events, &CollectionEvents::picturesCleared, this, [this] {
        m_afterRun = false;
        beginResetModel();
        m_ids = {};
        m_added = {};
        m_rows = {};
        // The empty map matches the empty list, so there is nothing to rebuild.
        m_rowsStale = false;
        endResetModel();
        scheduleTotals();
    });
    connect(events, &CollectionEvents::orderChanged, this, &PictureListModel::followOrder);
    connect(events, &CollectionEvents::detailsRead, this, &PictureListModel::pictureChanged);
    connect(events, &CollectionEvents::sourceChanged, this, &PictureListModel::pictureChanged);
    connect(events, &CollectionEvents::includedChanged, this, &PictureListModel::pictureChanged);
    connect(events, &CollectionEvents::estimateReady, this, [this](PictureId id, int level) {
        // Rows show the current level only, so an estimate for another level changes nothing on
        // screen.
        if (level == m_collection.level())
            pictureChanged(id);
    });
    connect(events, &CollectionEvents::pictureWritten, this, &PictureListModel::pictureChanged);
    connect(events, &CollectionEvents::pictureFailed, this, &PictureListModel::pictureChanged);
    connect(events, &CollectionEvents::levelChanged, this, [this] {
        m_afterRun = false;
        everyRowChanged();
    });
    connect(events, &CollectionEvents::estimatesRestarted, this, [this] {
        m_afterRun = false;
        everyRowChanged();
    });
    connect(events, &CollectionEvents::runStarted, this, [this] {
        // A new run's account starts from nothing.
        m_afterRun = true;
        everyRowChanged();
    });
    // The pictures a stopped run never reached now count as not started instead of waiting, though
    // their records did not change.
    connect(events, &CollectionEvents::runEnded, this, &PictureListModel::scheduleTotals);
}

int PictureListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_ids.size());
}

PictureId PictureListModel::idAt(int row) const
{
    // 0 stands for "no picture" when the row is out of range.
    return row >= 0 && row < rowCount() ? m_ids[static_cast<std::size_t>(row)] : 0;
}

// Returns -1 for an id without a row, which includes pictures still waiting in m_added.
int PictureListModel::rowOf(PictureId id) const
{
    if (m_rowsStale) {
        m_rows.clear();
        for (std::size_t row = 0; row < m_ids.size(); ++row)
            m_rows.emplace(m_ids[row], static_cast<int>(row));
        m_rowsStale = false;
    }
    const auto found = m_rows.find(id);
    return found == m_rows.end() ? -1 : found->second;
}

// Reached from the timer, from the end of an add and from followOrder(). Whichever comes first
// inserts everything, and the later calls find the list empty and return.
void PictureListModel::insertAdded()
{
    if (m_added.empty())
        return;
    const int first = rowCount();
    // The last row is inclusive: with 10 rows and 3 pictures waiting, the new rows are 10 to 12.
    beginInsertRows({}, first, first + static_cast<int>(m_added.size()) - 1);
    for (const PictureId id : m_added) {
        // Taken before the id is appended, rowCount() is exactly the new row. A stale map is left
        // alone, since its rebuild will take in these ids as well.
        if (!m_rowsStale)
            m_rows.emplace(id, rowCount());
        m_ids.push_back(id);
    }
    m_added.clear();
    endInsertRows();
    scheduleTotals();
}

void PictureListModel::followOrder()
{
    // Pictures whose rows are still to come take their place in the order too.
    insertAdded();
    std::vector<PictureId> order;
    order.reserve(m_ids.size());
    for (const PictureId id : m_collection.store().ids()) {
        if (rowOf(id) >= 0)
            order.push_back(id);
    }
    // A layout change may only rearrange rows, never add or drop them, so the old order stays
    // unless every row was found in the store.
    if (order.size() != m_ids.size())
        return;
    // Has to precede persistentIndexList(), because views may create persistent indexes in answer
    // to this signal.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The views' selection and current index are persistent indexes: they move with their
    // pictures.
    const QModelIndexList before = persistentIndexList();
    std::vector<PictureId> moved;
    moved.reserve(static_cast<std::size_t>(before.size()));
    // The ids are read while m_ids still has the old order; afterwards the old row numbers would
    // lead to other pictures.
    for (const QModelIndex& index : before)
        moved.push_back(idAt(index.row()));
    m_ids = std::move(order);
    // Makes the first rowOf() below rebuild the map, so that it answers with the new rows.
    m_rowsStale = true;
    QModelIndexList after;
    after.reserve(before.size());
    for (std::size_t i = 0; i < moved.size(); ++i)
        after << index(rowOf(moved[i]), before[static_cast<qsizetype>(i)].column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void PictureListModel::pictureChanged(PictureId id)
{
    // A picture without a row has nothing to repaint, but it may still count in the totals.
    if (const int row = rowOf(id); row >= 0)
        emit dataChanged(index(row), index(row));
    scheduleTotals();
}

void PictureListModel::everyRowChanged()
{
    if (!m_ids.empty())
        emit dataChanged(index(0), index(rowCount() - 1));
    scheduleTotals();
}

void PictureListModel::scheduleTotals()
{
    if (m_totalsScheduled)
        return;
    m_totalsScheduled = true;
    // Many events arrive at once while pictures load; the header is summed up once for them.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the signal, so a change made by a listener can schedule the next round.
        m_totalsScheduled = false;
        emit totalsChanged();
    });
}

// Fills the estimate cell first, then the notes, and last the cells that depend on the picture
// having been read. That order lets the early returns below keep the name, notes and reasons
// already gathered.
PictureListModel::Cells PictureListModel::cellsOf(const PictureRecord& record,
                                                  const OutputOptions& options,
                                                  const CompressionGoal& goal) const
{
    Cells cells;
    const PictureItem& item = record.item;
    const int level = m_collection.level();
    const RunOutcome& run = record.run;
    // A run's result counts only for the level it was made at. After a run at level 3, switching
    // to level 5 brings the estimates back, and returning to 3 shows the run's result again.
    const bool runAtLevel = run.state != RunOutcome::None && run.level == level;
    if (!record.loadError.empty())
        cells.reasons << rowTexts::failureTipLines(record.loadFailure, record.loadError);
    if (runAtLevel && run.state == RunOutcome::Failed)
        cells.reasons << rowTexts::failureTipLines(run.failure, run.error);

    QString& estimated = cells.text[EstimatedSizeColumn];
    const auto levelSlot = static_cast<std::size_t>(level);
    // 0 means no estimate yet and failedEstimate marks a failure; any other value is a size in
    // bytes.
    const std::uint32_t size = record.sizeByLevel[levelSlot];
    const bool estimateFailed = record.loadError.empty() && size == PictureRecord::failedEstimate;
    const FailureKind estimateFailure = record.estimateFailureByLevel[levelSlot];
    // The order of these cases is their priority: being left out beats everything, and a run's
    // result at this level beats the estimate. The failure marker must be caught before the last
    // case, or it would be printed as a file size.
    if (record.leftOut(options)) {
        estimated = rowTexts::alreadyCompressed();
        cells.reasons << rowTexts::alreadyCompressedTip();
    } else if (!runAtLevel && estimateFailed && estimateFailure == FailureKind::TargetUnreachable) {
        // Told as soon as the estimate finds it, as the run would: nothing is written for it.
        estimated = rowTexts::overTarget();
        cells.failed[EstimatedSizeColumn] = true;
        cells.notes << rowTexts::failureWords(estimateFailure);
        cells.noteWarns = true;
        cells.reasons << rowTexts::targetUnreachableTip(goal.maxBytes);
    } else if (runAtLevel && run.state == RunOutcome::Written) {
        estimated = rowTexts::fileSize(run.writtenBytes);
    } else if (runAtLevel) {
        estimated = rowTexts::compressFailed();
        cells.failed[EstimatedSizeColumn] = true;
    } else if (!record.loadError.empty() || estimateFailed) {
        estimated = rowTexts::noEstimate();
        // A load error has already given its reason above, so only a failed estimate adds one
        // here.
        if (estimateFailed) {
            cells.reasons << rowTexts::failureWords(estimateFailure);
            if (const QString advice = rowTexts::failureAdvice(estimateFailure); !advice.isEmpty())
                cells.reasons << advice;
        }
    } else if (size == 0) {
        estimated = rowTexts::estimating();
    } else {
        estimated = rowTexts::fileSize(size);
        // Set in this case alone, so having a similarity also tells the code below that the size
        // shown is an estimate.
        cells.similarity = record.similarityByLevel[static_cast<std::size_t>(level)];
    }
    const bool resultShown =
        (runAtLevel && run.state == RunOutcome::Written) || cells.similarity.has_value();
    // What the row shows was made smaller to get under the target: said, as no one asked for it.
    const PixelSize shrunk = runAtLevel && run.state == RunOutcome::Written ? run.shrunkToFit
                             : cells.similarity                             ? record.shrunkToFit
                                                                            : PixelSize{};
    // Zero columns mean the picture was not shrunk. The size comes from the run or from the
    // estimate, whichever the row shows.
    if (goal.kind == GoalKind::MaxSize && shrunk.columns != 0)
        cells.notes << rowTexts::shrunkToFit(shrunk.columns, shrunk.rows, goal.maxBytes);
    // Waits until a result is shown, since before that nothing has been reduced to one frame.
    if (resultShown && record.sourceFrames > 1) {
        cells.notes << rowTexts::firstFrameOnly();
        cells.noteWarns = true;
    }
    if (record.madeHere && !record.leftOut(options))
        cells.notes << rowTexts::compressedAgain();

    // The name is known from the start; only what reading the picture tells is awaited.
    cells.text[NameColumn] = fromUtf8(item.fileName);
    // isLoaded tells that reading has finished, not that it succeeded; a load error is dealt with
    // after this.
    if (!item.isLoaded) {
        for (const Column column : {PixelSizeColumn, OriginalSizeColumn})
            cells.text[column] = rowTexts::loading();
        return cells;
    }
    cells.thumbnail = record.thumbnail;
    if (!record.loadError.empty()) {
        cells.unreadable = true;
        cells.text[PixelSizeColumn] = rowTexts::unreadable();
        cells.failed[PixelSizeColumn] = true;
        cells.text[OriginalSizeColumn] = rowTexts::noEstimate();
        return cells;
    }
    cells.text[PixelSizeColumn] = rowTexts::pixelSize(item.width, item.height);
    cells.text[OriginalSizeColumn] = rowTexts::fileSize(item.originalSize);
    return cells;
}

QVariant PictureListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    // This role and the remove text need no record, so they are answered before any cells are
    // worked out.
    if (role == RemoveEnabledRole)
        return !m_collection.isRunning();
    if (role == CellTextRole + int(RemoveColumn))
        return QCoreApplication::translate("PictureListModel", "删除");
    Cells cells;
    const OutputOptions options = m_collection.outputOptions();
    const CompressionGoal goal = m_collection.goal();
    // read() gives false when it has no record to pass on, and the view then gets an empty value.
    if (!m_collection.store().read(idAt(index.row()), [&](const PictureRecord& record) {
            cells = cellsOf(record, options, goal);
        }))
        return {};
    if (role == Qt::DisplayRole)
        return cells.text[NameColumn];
    if (role == Qt::ToolTipRole) {
        QStringList lines{cells.text[NameColumn]};
        if (cells.similarity)
            lines << similarityWords::tipLine(*cells.similarity);
        lines << cells.notes << cells.reasons;
        return lines.join(QLatin1Char('\n'));
    }
    // The column is added to the role: CellTextRole + 2 returns text[2]. The numbers from
    // CellTextRole up to and including CellTextRole + RemoveColumn must stay free of other roles.
    if (role >= CellTextRole && role < CellTextRole + int(RemoveColumn))
        return cells.text[role - CellTextRole];
    if (role >= CellFailedRole && role < CellFailedRole + int(RemoveColumn))
        return cells.failed[role - CellFailedRole];
    if (role == NoteRole)
        return cells.notes.join(QStringLiteral(" · "));
    if (role == NoteWarnsRole)
        return cells.noteWarns;
    if (role == SimilarityWordRole)
        return cells.similarity ? similarityWords::word(similarityWords::bandOf(*cells.similarity))
                                : QString();
    if (role == SimilarityVisibleRole)
        return cells.similarity &&
               similarityWords::bandOf(*cells.similarity) == SimilarityBand::Visible;
    if (role == ThumbnailRole)
        return cells.thumbnail;
    if (role == UnreadableRole)
        return cells.unreadable;
    return {};
}

// Puts each picture into exactly one of leftOut, failed, counted, waiting or notStarted, so
// together they add up to `pictures`. Only counted ones add bytes: 1000 and 3000 bytes reduced to
// 400 and 1600 give 4000 and 2000.
ListTotals PictureListModel::totals() const
{
    ListTotals totals;
    totals.afterRun = m_afterRun;
    const int level = m_collection.level();
    const OutputOptions options = m_collection.outputOptions();
    m_collection.store().readAll([&](const PictureRecord& record) {
        ++totals.pictures;
        // A run leaves it out: it adds to no sum, and is named apart.
        if (record.leftOut(options)) {
            ++totals.leftOut;
            return;
        }
        const RunOutcome& run = record.run;
        const std::uint64_t original = record.item.originalSize;
        // This account ignores the level and the estimates. It holds until an event such as an
        // added picture or a new level clears m_afterRun.
        if (m_afterRun) {
            // The run's own account: what it wrote, what it could not make, what it left.
            if (run.state == RunOutcome::Failed) {
                ++totals.failed;
            } else if (run.state == RunOutcome::Written) {
                ++totals.counted;
                totals.originalBytes += original;
                totals.resultBytes += run.writtenBytes;
            } else if (m_collection.isRunning()) {
                ++totals.waiting;
            } else {
                // Only a stopped run leaves pictures behind.
                ++totals.notStarted;
            }
            return;
        }
        // Outside a run's account the current level decides, and the failure marker is sorted out
        // first so it never enters the byte sums.
        const std::uint32_t size = record.sizeByLevel[static_cast<std::size_t>(level)];
        const bool written = run.state == RunOutcome::Written && run.level == level;
        if (!record.loadError.empty() || size == PictureRecord::failedEstimate ||
            (run.state == RunOutcome::Failed && run.level == level)) {
            ++totals.failed;
        } else if (written) {
            ++totals.counted;
            totals.originalBytes += original;
            // The bytes really written are used in place of the estimate for the same level.
            totals.resultBytes += run.writtenBytes;
        } else if (!record.item.isLoaded || size == 0) {
            ++totals.waiting;
        } else {
            ++totals.counted;
            totals.originalBytes += original;
            totals.resultBytes += size;
        }
    });
    return totals;
}
