#pragma once

#include "collection/picture_id.h"

#include <bitset>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

/// Which picture the estimation takes next: the pictures the window asks for first (the selected
/// one, then the rows on show), then the rest in list order; each picture once per pass. A pass is
/// the estimation of every picture at one level; a new pass abandons whatever the last one had not
/// started. It holds no sizes (the picture store does), only what is taken and running. Not
/// thread-safe: the owner locks.
class EstimateScheduler
{
public:
    /// A picture to answer at the pass's level, which the caller reports with finished().
    struct Pick
    {
        PictureId id = 0;
        int level = 0;
        std::uint32_t pass = 0;
        /// The generation when taken; a size made under an older one is kept nowhere.
        std::uint64_t generation = 0;
    };

    explicit EstimateScheduler(int level) : m_level(level) {}

    /// Ids must be added in ascending order (the list's order).
    void add(PictureId id);
    void remove(PictureId id);
    void clear();
    /// Starts a pass at this level.
    void newPass(int level);
    /// What estimates are made with changed: the estimates running now are neither kept nor
    /// waited for.
    void forgetRunning();
    /// Pictures to take before the others, most wanted first.
    void setPriority(std::vector<PictureId> ids);
    /// The picture may be taken once more in this pass: what decides whether it is estimated
    /// changed since it was taken.
    void again(PictureId id);
    /// The next picture; only the wanted ones when wantedOnly is set.
    std::optional<Pick> next(bool wantedOnly = false);
    /// The picture taken as pick is done; false when it was made under an older generation, so
    /// its size must not be kept.
    bool finished(const Pick& pick);

    int level() const { return m_level; }
    std::uint32_t pass() const { return m_pass; }

private:
    struct Entry
    {
        PictureId id = 0;
        /// The pass that last took the picture.
        std::uint32_t takenInPass = 0;
        /// Levels being estimated now: a new pass at such a level waits for that result.
        std::bitset<101> running;
    };

    bool isFree(const Entry& entry) const;
    Pick take(Entry& entry);
    Entry* find(PictureId id);

    // Ids grow along it, so an entry is found by binary search.
    std::deque<Entry> m_entries;
    std::vector<PictureId> m_priority;
    int m_level;
    std::uint32_t m_pass = 1;
    std::uint64_t m_generation = 0;
    // Every picture before it is taken in this pass or already being estimated at its level.
    std::size_t m_cursor = 0;
};
