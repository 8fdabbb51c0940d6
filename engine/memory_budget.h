#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

/// Memory shared by the pictures worked on at once. A picture starts only when its share fits
/// what is left; one larger than the whole budget runs alone instead of waiting for ever.
/// Requests are granted in the order they were made, so a large picture is never overtaken for
/// ever by small ones.
class MemoryBudget
{
public:
    explicit MemoryBudget(std::uint64_t bytes) : m_limit(bytes) {}
    MemoryBudget(const MemoryBudget&) = delete;
    MemoryBudget& operator=(const MemoryBudget&) = delete;

    /// A granted share; given back when it goes out of scope.
    class Share
    {
    public:
        Share(Share&& other) noexcept;
        Share(const Share&) = delete;
        Share& operator=(const Share&) = delete;
        Share& operator=(Share&&) = delete;
        ~Share();

    private:
        friend class MemoryBudget;
        Share(MemoryBudget* budget, std::uint64_t bytes) : m_budget(budget), m_bytes(bytes) {}
        MemoryBudget* m_budget;
        std::uint64_t m_bytes;
    };

    /// Waits until bytes fit (or nothing else holds a share) and takes them.
    Share take(std::uint64_t bytes);

    std::uint64_t limit() const { return m_limit; }
    /// Bytes held by the shares granted now.
    std::uint64_t inUse() const;
    /// Requests waiting for their share now.
    std::uint64_t waiting() const;

private:
    void giveBack(std::uint64_t bytes);

    const std::uint64_t m_limit;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::uint64_t m_used = 0;
    std::uint64_t m_nextTicket = 0;
    std::uint64_t m_serving = 0;
};
