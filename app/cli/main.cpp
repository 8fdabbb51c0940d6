/*
 * Parses the arguments, answers --help and --version, adds the listed paths and hands over to
 * runCli, returning 2 on a usage error.
 */
#include "app/cli/cli_options.h"
#include "app/cli/cli_run.h"
#include "app/cli/path_list.h"
#include "app/cli/terminal_text.h"
#include "core/huge_pages.h"
#include "engine/image_ops.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    restartWithHugePageMemory(argv);
    const std::vector<std::string> args(argv + 1, argv + argc);
    CliOptions options;
    std::string error;
    if (!parseCliOptions(args, options, error)) {
        std::fprintf(stderr, "brvcompress: %s\nTry 'brvcompress --help'.\n",
                     terminalText(error).c_str());
        return 2;
    }
    // Comes before the lists are read, so --help works even beside a --from-file that cannot be
    // opened.
    if (options.help) {
        std::fputs(cliUsage().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::fputs(cliVersion().c_str(), stdout);
        return 0;
    }
    // Listed paths are appended behind those given as arguments; the first list that fails ends
    // the run.
    for (const std::string& list : options.pathLists) {
        if (!readPathList(list, options.paths, error)) {
            std::fprintf(stderr, "brvcompress: %s\n", terminalText(error).c_str());
            return 2;
        }
    }
    initImageLibrary();
    return runCli(options);
}
