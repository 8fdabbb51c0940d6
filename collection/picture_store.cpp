/*
 * Holds the records in a deque ordered by id and the list order as a separate row of ids, so
 * sorting never moves a record. A map from source path to id serves the duplicate test, and
 * estimates of goals not in use are kept aside by goal key. One mutex covers all of these, and
 * adding, removing and clearing change them together, so every id in the order has its record.
 * Callbacks run under that mutex, which is not recursive, so one that calls the store again
 * deadlocks.
 */
#include "collection/picture_store.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

void deletePreviewFile(const std::string& path)
{
    if (path.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

} // namespace

PictureId PictureStore::add(PictureItem item)
{
    std::lock_guard lock(m_mutex);
    PictureRecord& record = m_records.emplace_back();
    // Ids only grow and records are added at the back, which keeps m_records sorted for the binary
    // search in position().
    record.id = m_nextId++;
    record.item = std::move(item);
    m_bySource.emplace(record.item.sourcePath, record.id);
    m_order.push_back(record.id);
    return record.id;
}

bool PictureStore::remove(PictureId id)
{
    std::string previewPath;
    {
        std::lock_guard lock(m_mutex);
        const auto record = position(id);
        if (record == m_records.end())
            return false;
        previewPath = record->item.previewPath;
        // The path is given up only if it leads to this picture; another picture added earlier
        // from the same path keeps its entry.
        if (const auto source = m_bySource.find(record->item.sourcePath);
            source != m_bySource.end() && source->second == id)
            m_bySource.erase(source);
        m_records.erase(record);
        m_order.erase(std::find(m_order.begin(), m_order.end(), id));
        // Estimates kept for other goals go too, or they would stay behind under an id that is
        // never used again.
        for (auto& [key, kept] : m_keptEstimates)
            kept.erase(id);
    }
    // Outside the lock: workers never wait on another's disk work.
    deletePreviewFile(previewPath);
    return true;
}

void PictureStore::clear()
{
    std::deque<PictureRecord> removed;
    {
        std::lock_guard lock(m_mutex);
        // Swapped out so the files can be deleted after the lock is released. m_nextId is not
        // reset, so an id from before the clearing can never name a later picture.
        removed.swap(m_records);
        m_bySource = {};
        m_order = {};
        m_keptEstimates = {};
    }
    for (const PictureRecord& record : removed)
        deletePreviewFile(record.item.previewPath);
}

int PictureStore::count() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_records.size());
}

std::vector<PictureId> PictureStore::ids() const
{
    std::lock_guard lock(m_mutex);
    return m_order;
}

std::optional<PictureRecord> PictureStore::record(PictureId id) const
{
    std::lock_guard lock(m_mutex);
    const PictureRecord* record = find(id);
    if (!record)
        return std::nullopt;
    return *record;
}

PictureId PictureStore::idOfSource(const std::string& sourcePath) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_bySource.find(sourcePath);
    return found == m_bySource.end() ? 0 : found->second;
}

bool PictureStore::read(PictureId id, const std::function<void(const PictureRecord&)>& look) const
{
    std::lock_guard lock(m_mutex);
    const PictureRecord* record = find(id);
    if (!record)
        return false;
    look(*record);
    return true;
}

void PictureStore::readAll(const std::function<void(const PictureRecord&)>& look) const
{
    std::lock_guard lock(m_mutex);
    for (const PictureId id : m_order)
        look(*find(id));
}

bool PictureStore::update(PictureId id, const std::function<void(PictureRecord&)>& change)
{
    std::lock_guard lock(m_mutex);
    PictureRecord* record = find(id);
    if (!record)
        return false;
    change(*record);
    return true;
}

void PictureStore::forgetEstimates()
{
    std::lock_guard lock(m_mutex);
    for (PictureRecord& record : m_records) {
        record.sizeByLevel.fill(0);
        record.similarityByLevel.fill(0);
        record.shrunkToFit = {};
    }
    m_keptEstimates = {};
}

void PictureStore::switchEstimates(const std::string& from, const std::string& to)
{
    if (from == to)
        return;
    std::lock_guard lock(m_mutex);
    // Inserted before the lookup of the other key, because an insertion may rehash the map and
    // invalidate iterators. The reference itself survives a rehash.
    auto& keep = m_keptEstimates[from];
    auto found = m_keptEstimates.find(to);
    for (PictureRecord& record : m_records) {
        keep[record.id] = {record.sizeByLevel, record.similarityByLevel,
                           record.estimateFailureByLevel, record.shrunkToFit};
        // Starts out empty, so a picture with nothing kept under the new key gets sizes of 0,
        // meaning not known yet. Pictures added since that goal was last in use are such a case.
        KeptEstimates back;
        if (found != m_keptEstimates.end())
            if (const auto kept = found->second.find(record.id); kept != found->second.end())
                back = kept->second;
        record.sizeByLevel = back.sizes;
        record.similarityByLevel = back.similarities;
        record.estimateFailureByLevel = back.failures;
        record.shrunkToFit = back.shrunkToFit;
    }
    if (found != m_keptEstimates.end())
        m_keptEstimates.erase(found);
}

bool PictureStore::forgetSourceReadings(PictureId id)
{
    std::lock_guard lock(m_mutex);
    PictureRecord* record = find(id);
    if (!record)
        return false;
    // Marks the record as waiting for its load. The item's other fields and the thumbnail stay
    // until the new load replaces them, and includedByHand is kept, being the person's choice and
    // not read from the file.
    record->item.isLoaded = false;
    record->loadError.clear();
    record->sizeByLevel = {};
    record->similarityByLevel = {};
    record->estimateFailureByLevel = {};
    record->shrunkToFit = {};
    record->run = {};
    record->sourceFrames = 1;
    // Estimates under the other goals came from the old file as well; left here, a switch of goal
    // would bring them back.
    for (auto& [goal, kept] : m_keptEstimates)
        kept.erase(id);
    return true;
}

void PictureStore::forgetRunOutcomes()
{
    std::lock_guard lock(m_mutex);
    for (PictureRecord& record : m_records)
        record.run = {};
}

void PictureStore::forgetRunOutcomes(const std::vector<PictureId>& ids)
{
    std::lock_guard lock(m_mutex);
    for (const PictureId id : ids) {
        if (PictureRecord* record = find(id))
            record->run = {};
    }
}

void PictureStore::sortBy(
    const std::function<bool(const PictureRecord&, const PictureRecord&)>& before)
{
    std::lock_guard lock(m_mutex);
    // Pointers are sorted instead of ids, so each record is looked up once and not at every
    // comparison. They stay valid because the lock is held and m_records does not change.
    std::vector<const PictureRecord*> records;
    records.reserve(m_order.size());
    for (const PictureId id : m_order)
        records.push_back(find(id));
    std::stable_sort(
        records.begin(), records.end(),
        [&before](const PictureRecord* a, const PictureRecord* b) { return before(*a, *b); });
    for (std::size_t i = 0; i < records.size(); ++i)
        m_order[i] = records[i]->id;
}

std::deque<PictureRecord>::iterator PictureStore::position(PictureId id)
{
    // Finds the first id not below the wanted one, which may be another picture's: with ids 1, 3
    // and 4 listed, looking for 2 lands on 3. The equality test below turns that into not found.
    // The caller holds the lock.
    const auto found = std::lower_bound(
        m_records.begin(), m_records.end(), id,
        [](const PictureRecord& record, PictureId wanted) { return record.id < wanted; });
    return found != m_records.end() && found->id == id ? found : m_records.end();
}

PictureRecord* PictureStore::find(PictureId id)
{
    const auto found = position(id);
    return found == m_records.end() ? nullptr : &*found;
}

const PictureRecord* PictureStore::find(PictureId id) const
{
    // Shares the lookup of the other overload, which changes nothing; the result is const again
    // for the caller.
    return const_cast<PictureStore*>(this)->find(id);
}
