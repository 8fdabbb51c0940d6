#pragma once

/// Starts the program again (same process, same arguments) with the C library told to back its
/// large allocations with transparent huge pages, unless that setting is already chosen. Call first
/// thing in main(); returns only when no restart happens.
void restartWithHugePageMemory(char** argv);
