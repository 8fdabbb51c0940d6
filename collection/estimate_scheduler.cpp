/*
 * Picks pictures for estimation at the current level, first by priority and then by a cursor that
 * moves along the entries sorted by id. next marks an entry as taken in this pass and running at
 * this level; finished lifts the running mark. Raising the generation makes finished turn down
 * picks taken before.
 */
#include "collection/estimate_scheduler.h"

#include <algorithm>

namespace {

template <typename Entries> auto lowerBound(Entries& entries, PictureId id)
{
    return std::lower_bound(entries.begin(), entries.end(), id,
                            [](const auto& entry, PictureId wanted) { return entry.id < wanted; });
}

} // namespace

void EstimateScheduler::add(PictureId id)
{
    m_entries.push_back(Entry{id, 0, {}});
}

void EstimateScheduler::remove(PictureId id)
{
    const auto found = lowerBound(m_entries, id);
    if (found == m_entries.end() || found->id != id)
        return;
    // Removing position 2 with the cursor at 5 shifts later entries down, so the cursor goes to 4
    // and still points at the same picture.
    if (static_cast<std::size_t>(found - m_entries.begin()) < m_cursor)
        --m_cursor;
    m_entries.erase(found);
}

void EstimateScheduler::clear()
{
    m_entries = {};
    m_priority.clear();
    m_cursor = 0;
}

void EstimateScheduler::newPass(int level)
{
    m_level = level;
    ++m_pass;
    m_cursor = 0;
}

void EstimateScheduler::forgetRunning()
{
    ++m_generation;
    for (Entry& entry : m_entries)
        entry.running.reset();
}

void EstimateScheduler::setPriority(std::vector<PictureId> ids)
{
    m_priority = std::move(ids);
}

void EstimateScheduler::again(PictureId id)
{
    const auto found = lowerBound(m_entries, id);
    if (found == m_entries.end() || found->id != id)
        return;
    found->takenInPass = 0;
    m_cursor = std::min(m_cursor, static_cast<std::size_t>(found - m_entries.begin()));
}

EstimateScheduler::Entry* EstimateScheduler::find(PictureId id)
{
    const auto found = lowerBound(m_entries, id);
    return found == m_entries.end() || found->id != id ? nullptr : &*found;
}

bool EstimateScheduler::isFree(const Entry& entry) const
{
    // A picture still running at this level from an earlier pass is left alone. The level must be
    // 0 to 100, since test throws outside the bitset.
    return entry.takenInPass != m_pass && !entry.running.test(static_cast<std::size_t>(m_level));
}

EstimateScheduler::Pick EstimateScheduler::take(Entry& entry)
{
    entry.takenInPass = m_pass;
    entry.running.set(static_cast<std::size_t>(m_level));
    return Pick{entry.id, m_level, m_pass, m_generation};
}

std::optional<EstimateScheduler::Pick> EstimateScheduler::next(bool wantedOnly)
{
    for (const PictureId id : m_priority) {
        if (Entry* entry = find(id); entry && isFree(*entry))
            return take(*entry);
    }
    if (wantedOnly)
        return std::nullopt;
    for (; m_cursor < m_entries.size(); ++m_cursor) {
        if (isFree(m_entries[m_cursor]))
            return take(m_entries[m_cursor++]);
    }
    return std::nullopt;
}

bool EstimateScheduler::finished(const Pick& pick)
{
    // Forgetting cleared this estimate's running mark; one set since belongs to a newer estimate.
    if (pick.generation != m_generation)
        return false;
    // The level comes from the pick because a new pass may have changed m_level. A picture removed
    // meanwhile has no mark to lift, yet the answer stays true.
    if (Entry* entry = find(pick.id))
        entry->running.reset(static_cast<std::size_t>(pick.level));
    return true;
}
