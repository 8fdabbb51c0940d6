#pragma once

#include <string>
#include <vector>

#include "engine/compression_goal.h"
#include "engine/output_options.h"

/// What the command line asks for.
struct CliOptions
{
    int level = 5;
    CompressionGoal goal;  ///< --max-size, --similarity
    std::string outFolder; ///< empty: next to each source
    bool estimate = false;
    OutputOptions output; ///< --strip, --keep-date, --again, the size, format and folder options
    int jobs = 0;         ///< pictures compressed at once; 0: one per core
    bool help = false;
    bool version = false;
    bool quiet = false;                 ///< print only failures and the totals
    std::vector<std::string> paths;     ///< files and folders, as given
    std::vector<std::string> pathLists; ///< --from-file: files of paths, one a line; "-" is stdin
};

/// Parses the arguments after the program name; on a usage error returns false with the reason.
/// Short options may be grouped and take their value attached or as the next argument (-qj4).
bool parseCliOptions(const std::vector<std::string>& args, CliOptions& options, std::string& error);

/// The text printed for --help.
std::string cliUsage();

/// The line printed for --version.
std::string cliVersion();
