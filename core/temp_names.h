#pragma once

#include <atomic>
#include <cstdint>
#include <string>

/// Process-wide counter of temporary names; starts at 0 and only grows.
extern std::atomic<std::uint64_t> tempNameCounter;

/// The decimal text of the counter, taken and incremented in one atomic step.
std::string nextTempName();
