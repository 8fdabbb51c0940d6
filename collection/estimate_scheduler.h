#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

/// One picture's estimation state: its size, and how similar the result stays to it, at every
/// level.
struct EstimateJob
{
    /// Names the job for its whole life, whatever happens to the pictures before it.
    std::uint64_t id = 0;
    std::string sourcePath;
    /// 0 = not estimated at that level yet, `failed` = cannot be estimated
    std::array<std::uint32_t, 101> sizeByLevel{};
    /// Luma SSIM of the result to the source, where sizeByLevel holds a size
    std::array<float, 101> similarityByLevel{};
    /// Marks a level whose estimate failed; estimates are kept below it.
    static constexpr std::uint32_t failed = 0xFFFFFFFF;
};

/// Which picture the estimation takes next: the pictures the window asks for first (the selected
/// one, then the rows on show), then the rest in list order; each picture once per pass. A pass is
/// the estimation of every picture at one level; a new pass abandons whatever the last one had not
/// started. Not thread-safe: the owner locks.
class EstimateScheduler
{
public:
    /// A picture to answer at the pass's level: from the cache when cached is not 0, otherwise by
    /// estimating it, which the caller reports with finished().
    struct Pick
    {
        std::uint64_t id = 0;
        std::string sourcePath;
        int level = 0;
        std::uint32_t pass = 0;
        std::uint32_t cached = 0;
        /// The sizes' generation when taken; a size estimated under an older one is kept nowhere.
        std::uint64_t generation = 0;
    };

    explicit EstimateScheduler(int level) : m_level(level) {}

    void add(const std::string& sourcePath);
    void removeAt(int index);
    void clear();
    /// Starts a pass at this level.
    void newPass(int level);
    /// Starts a pass at the same level that the pictures listed now have no part in: a batch run
    /// gives them their sizes. Pictures added later are estimated in it.
    void newPassWithoutListed();
    /// The sizes known so far no longer hold (what they were estimated with changed): every
    /// level's cache empties, and the estimates running now are neither kept nor waited for.
    void forgetSizes();
    /// Pictures (list indices) to take before the others, most wanted first.
    void setPriority(const std::vector<int>& indices);
    /// The next picture; only the wanted ones when wantedOnly is set.
    std::optional<Pick> next(bool wantedOnly = false);
    /// Keeps the size (or EstimateJob::failed) and the similarity of a picture taken as pick; the
    /// picture may have been removed meanwhile. Returns false, keeping nothing, when the sizes were
    /// forgotten since.
    bool finished(const Pick& pick, std::uint32_t size, float similarity = 0);

    int level() const { return m_level; }
    std::uint32_t pass() const { return m_pass; }
    std::uint64_t generation() const { return m_generation; }
    int count() const { return static_cast<int>(m_jobs.size()); }
    /// List index of a job, or -1 when it is gone.
    int indexOf(std::uint64_t id) const;
    const EstimateJob& at(int index) const { return m_jobs[static_cast<std::size_t>(index)].job; }

private:
    struct Entry
    {
        EstimateJob job;
        /// The pass that last took the picture.
        std::uint32_t takenInPass = 0;
        /// Levels being estimated now: a new pass at such a level waits for that result.
        std::bitset<101> running;
    };

    bool isFree(const Entry& entry) const;
    Pick take(Entry& entry);

    // A deque, so adding thousands of pictures never moves the jobs already there; ids grow along
    // it, so a job is found by binary search.
    std::deque<Entry> m_jobs;
    std::uint64_t m_nextId = 1;
    std::vector<std::uint64_t> m_priority;
    int m_level;
    std::uint32_t m_pass = 1;
    std::uint64_t m_generation = 0;
    // Every picture before it is taken in this pass or already being estimated at its level.
    std::size_t m_cursor = 0;
};
