/*
 * Draws names from four threads at once and checks that all 8000 differ and that the next one is
 * 8000, so numbering starts at 0 and skips none. Nothing else in this process may draw a name
 * earlier.
 */
#include "core/temp_names.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace {

TEST(TempNamesTest, ThreadsNeverDrawTheSameName)
{
    constexpr int threads = 4;
    constexpr int perThread = 2000;
    // Sized up front, so each thread appends to its own list without a lock.
    std::vector<std::vector<std::string>> drawn(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&drawn, t] {
            for (int i = 0; i < perThread; ++i) {
                drawn[t].push_back(nextTempName());
            }
        });
    }
    for (auto& worker : workers) {
        worker.join();
    }
    std::set<std::string> distinct;
    for (const auto& names : drawn) {
        distinct.insert(names.begin(), names.end());
    }
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(threads * perThread));
    const std::string next = nextTempName();
    EXPECT_EQ(std::stoull(next), static_cast<unsigned long long>(threads * perThread));
}

} // namespace
