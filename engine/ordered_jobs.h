#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

/// Runs work(i) for i = 0 .. count - 1 on up to `threads` worker threads, at most `threads` ahead
/// of the consumer, and hands every result to consume(i, result) on the calling thread in index
/// order, each as soon as it and all before it are finished. consume() returns false to stop:
/// no further work starts, the work in progress finishes and its results are dropped.
/// Neither work() nor consume() may throw.
template <typename Result, typename Work, typename Consume>
void runInOrder(std::size_t count, int threads, Work work, Consume consume)
{
    if (count == 0) {
        return;
    }
    const std::size_t workers =
        std::clamp<std::size_t>(threads < 1 ? 1 : static_cast<std::size_t>(threads), 1, count);
    std::vector<std::optional<Result>> results(count);
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t nextIndex = 0;
    std::size_t consumed = 0;
    bool stopping = false;

    auto worker = [&] {
        for (;;) {
            std::size_t index = 0;
            {
                std::unique_lock lock(mutex);
                // Bounded look-ahead: finished results waiting for the consumer hold resources.
                changed.wait(lock, [&] {
                    return stopping || nextIndex >= count || nextIndex < consumed + workers;
                });
                if (stopping || nextIndex >= count) {
                    return;
                }
                index = nextIndex++;
            }
            Result result = work(index);
            {
                const std::lock_guard lock(mutex);
                results[index].emplace(std::move(result));
            }
            changed.notify_all();
        }
    };

    std::vector<std::jthread> pool;
    pool.reserve(workers);
    for (std::size_t i = 0; i < workers; ++i) {
        pool.emplace_back(worker);
    }
    for (std::size_t i = 0; i < count; ++i) {
        std::optional<Result> result;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return results[i].has_value(); });
            result.emplace(std::move(*results[i]));
            results[i].reset();
        }
        const bool goOn = consume(i, *result);
        {
            const std::lock_guard lock(mutex);
            consumed = i + 1;
            stopping = !goOn;
        }
        changed.notify_all();
        if (!goOn) {
            break;
        }
    }
    // The threads join here; results of work still in progress are dropped with the vector.
    pool.clear();
}
