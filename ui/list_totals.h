#pragma once

#include <QString>

#include <cstdint>

/// What the list header sums up: the pictures with a size at the current level (estimated, or
/// written by the last run), and those set apart.
struct ListTotals
{
    int pictures = 0;                ///< every row
    int counted = 0;                 ///< rows whose sizes are in the sums
    int waiting = 0;                 ///< rows whose details or estimate are still being worked out
    int failed = 0;                  ///< unreadable, no estimate possible, or not made by the run
    std::uint64_t originalBytes = 0; ///< sources of the counted rows
    std::uint64_t resultBytes = 0;   ///< their estimated or written sizes
    bool afterRun = false;           ///< the sums are a batch run's, of the rows it went through
    int notStarted = 0;              ///< after a stopped run: the pictures it did not reach
    int leftOut = 0;                 ///< pictures this program made, which a run leaves out
};

/// The header line for the totals, e.g. "共 12 张 45.30 MB → 约 12.10 MB，可省 73%", in the
/// size format and saving rule of the rows and of brvcompress.
QString listTotalsText(const ListTotals& totals);
