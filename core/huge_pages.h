#pragma once

/// Starts the program again (same process, same arguments) with the C library told to back its
/// large allocations with transparent huge pages, unless the user's GLIBC_TUNABLES already names
/// that setting. In the restarted process it puts the user's own GLIBC_TUNABLES back (or removes
/// it when there was none), so programs started later inherit the user's environment. Call first
/// thing in main(), before any thread starts; returns only when no restart happens.
void restartWithHugePageMemory(char** argv);
