#pragma once

#include <chrono>
#include <cstddef>

/// How far a run is, on one line of standard error that is redrawn in place: "3 of 12 done, about
/// 1 min 5 s left". Drawn only while standard error is a terminal and the run has more than one
/// picture; clear() takes it away before anything else is printed and at the end.
class ProgressLine
{
public:
    ProgressLine(std::size_t total, bool wanted);

    void show(std::size_t done) const;
    void clear() const;

private:
    bool m_enabled;
    std::size_t m_total;
    std::chrono::steady_clock::time_point m_start;
};
