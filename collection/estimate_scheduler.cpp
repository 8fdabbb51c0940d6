#include "collection/estimate_scheduler.h"

#include <algorithm>

void EstimateScheduler::add(const std::string& sourcePath)
{
    Entry& entry = m_jobs.emplace_back();
    entry.job.id = m_nextId++;
    entry.job.sourcePath = sourcePath;
}

void EstimateScheduler::removeAt(int index)
{
    if (index < 0 || index >= count())
        return;
    m_jobs.erase(m_jobs.begin() + index);
    if (static_cast<std::size_t>(index) < m_cursor)
        --m_cursor;
}

void EstimateScheduler::clear()
{
    m_jobs = {};
    m_priority.clear();
    m_cursor = 0;
}

void EstimateScheduler::newPass(int level)
{
    m_level = level;
    ++m_pass;
    m_cursor = 0;
}

void EstimateScheduler::newPassWithoutListed()
{
    newPass(m_level);
    for (Entry& entry : m_jobs)
        entry.takenInPass = m_pass;
}

void EstimateScheduler::forgetSizes()
{
    ++m_generation;
    for (Entry& entry : m_jobs) {
        entry.job.sizeByLevel.fill(0);
        entry.job.similarityByLevel.fill(0);
        entry.running.reset();
    }
}

void EstimateScheduler::setPriority(const std::vector<int>& indices)
{
    m_priority.clear();
    for (const int index : indices) {
        if (index >= 0 && index < count())
            m_priority.push_back(m_jobs[static_cast<std::size_t>(index)].job.id);
    }
}

bool EstimateScheduler::isFree(const Entry& entry) const
{
    return entry.takenInPass != m_pass && !entry.running.test(static_cast<std::size_t>(m_level));
}

EstimateScheduler::Pick EstimateScheduler::take(Entry& entry)
{
    entry.takenInPass = m_pass;
    Pick pick{entry.job.id,
              entry.job.sourcePath,
              m_level,
              m_pass,
              entry.job.sizeByLevel[static_cast<std::size_t>(m_level)],
              m_generation};
    if (pick.cached == 0)
        entry.running.set(static_cast<std::size_t>(m_level));
    return pick;
}

std::optional<EstimateScheduler::Pick> EstimateScheduler::next(bool wantedOnly)
{
    for (const std::uint64_t id : m_priority) {
        const int index = indexOf(id);
        if (index >= 0 && isFree(m_jobs[static_cast<std::size_t>(index)]))
            return take(m_jobs[static_cast<std::size_t>(index)]);
    }
    if (wantedOnly)
        return std::nullopt;
    for (; m_cursor < m_jobs.size(); ++m_cursor) {
        if (isFree(m_jobs[m_cursor]))
            return take(m_jobs[m_cursor++]);
    }
    return std::nullopt;
}

bool EstimateScheduler::finished(const Pick& pick, std::uint32_t size, float similarity)
{
    // Forgetting cleared this estimate's running mark; one set since belongs to a newer estimate.
    if (pick.generation != m_generation)
        return false;
    const int index = indexOf(pick.id);
    if (index < 0)
        return true;
    Entry& entry = m_jobs[static_cast<std::size_t>(index)];
    const auto level = static_cast<std::size_t>(pick.level);
    entry.running.reset(level);
    entry.job.sizeByLevel[level] = size;
    entry.job.similarityByLevel[level] = similarity;
    return true;
}

int EstimateScheduler::indexOf(std::uint64_t id) const
{
    const auto found = std::lower_bound(
        m_jobs.begin(), m_jobs.end(), id,
        [](const Entry& entry, std::uint64_t wanted) { return entry.job.id < wanted; });
    if (found == m_jobs.end() || found->job.id != id)
        return -1;
    return static_cast<int>(found - m_jobs.begin());
}
