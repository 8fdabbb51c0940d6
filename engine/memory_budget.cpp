/*
 * Hands out parts of one byte limit in arrival order: take() draws a ticket and sleeps until its
 * turn has come and its bytes fit, and the Share it returns gives them back when destroyed, waking
 * the waiters.
 */
#include "engine/memory_budget.h"

#include <utility>

MemoryBudget::Share::Share(Share&& other) noexcept
    : m_budget(std::exchange(other.m_budget, nullptr)), m_bytes(other.m_bytes)
{
}

MemoryBudget::Share::~Share()
{
    if (m_budget != nullptr) {
        m_budget->giveBack(m_bytes);
    }
}

MemoryBudget::Share MemoryBudget::take(std::uint64_t bytes)
{
    std::unique_lock lock(m_mutex);
    const std::uint64_t ticket = m_nextTicket++;
    m_changed.wait(lock, [&] {
        // With a limit of 100 and 30 used, a request for 70 still fits. Testing m_used against the
        // limit first keeps the unsigned subtraction from wrapping after an oversized grant.
        return ticket == m_serving &&
               (m_used == 0 || (m_used <= m_limit && bytes <= m_limit - m_used));
    });
    m_used += bytes;
    ++m_serving;
    // The next request in line may fit as well.
    m_changed.notify_all();
    return Share(this, bytes);
}

std::uint64_t MemoryBudget::inUse() const
{
    const std::lock_guard lock(m_mutex);
    return m_used;
}

std::uint64_t MemoryBudget::waiting() const
{
    const std::lock_guard lock(m_mutex);
    return m_nextTicket - m_serving;
}

void MemoryBudget::giveBack(std::uint64_t bytes)
{
    {
        const std::lock_guard lock(m_mutex);
        m_used -= bytes;
    }
    m_changed.notify_all();
}
