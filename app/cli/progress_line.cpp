/*
 * Redraws a count and a time estimate on one terminal line. The constructor fixes once whether
 * anything is drawn and starts the clock; show() then extrapolates from the average pace since
 * that moment.
 */
#include "app/cli/progress_line.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// The rest at the pace so far; empty before anything is done.
std::string timeLeftText(std::chrono::steady_clock::duration elapsed, std::size_t done,
                         std::size_t total)
{
    // Avoids a division by zero, and a wrapped unsigned total - done.
    if (done == 0 || done >= total) {
        return {};
    }
    const double perPicture = std::chrono::duration<double>(elapsed).count() / double(done);
    // Rounded to the nearest second, at least 1. With 4 of 10 done after 50 s: 12.5 s each, times
    // 6, gives 75, shown as "1 min 15 s".
    const auto seconds =
        std::max(1LL, static_cast<long long>(perPicture * double(total - done) + 0.5));
    std::string text;
    if (seconds < 60) {
        text = std::to_string(seconds) + " s";
    } else if (seconds < 3600) {
        text = std::to_string(seconds / 60) + " min " + std::to_string(seconds % 60) + " s";
    } else {
        text =
            std::to_string(seconds / 3600) + " h " + std::to_string(seconds % 3600 / 60) + " min";
    }
    return ", about " + text + " left";
}

} // namespace

ProgressLine::ProgressLine(std::size_t total, bool wanted)
    : m_enabled(wanted && total > 1 && ::isatty(STDERR_FILENO) == 1), m_total(total),
      m_start(std::chrono::steady_clock::now())
{
}

void ProgressLine::show(std::size_t done) const
{
    if (!m_enabled) {
        return;
    }
    const std::string left =
        timeLeftText(std::chrono::steady_clock::now() - m_start, done, m_total);
    // The erase after the carriage return keeps a shorter text from leaving the old one's tail.
    std::fprintf(stderr, "\r\033[K%zu of %zu done%s", done, m_total, left.c_str());
    std::fflush(stderr);
}

void ProgressLine::clear() const
{
    if (m_enabled) {
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
    }
}
