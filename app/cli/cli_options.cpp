/*
 * Turns the argument list into CliOptions in one pass, then checks combinations that only the
 * whole command line can show. Grouped short options are rewritten as long ones inside a working
 * copy of the arguments, so the main loop interprets long forms only. Options with a value share
 * one path: split at "=", refuse unknown names, fetch the value, then pass it to the parser for
 * its kind. The first problem stops parsing with a message in error, and options keeps whatever
 * was stored until then.
 */
#include "app/cli/cli_options.h"

#include "app/cli/fit_options.h"
#include "app/cli/whole_number.h"
#include "resources/string_table.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>

namespace {

// A size in bytes, with K or M (KB, MB; 1024 and 1024 * 1024) after the number or nothing.
bool parseByteSize(const std::string& text, std::uint64_t& bytes)
{
    // from_chars skips no space and takes no plus sign, nor a minus sign for an unsigned type, so
    // " 5", "+5" and "-5" leave ptr at the start and fail. A number too large for 64 bits fails
    // through ec.
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ptr == text.data() || ec != std::errc()) {
        return false;
    }
    // Whatever follows the digits is the unit, so "1.5M" reads as 1 with the unit ".5M" and is
    // refused. Upper-casing makes "200k" equal to "200K".
    std::string unit(ptr, end);
    for (char& c : unit) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    std::uint64_t factor = 1;
    if (unit == "K" || unit == "KB") {
        factor = 1024;
    } else if (unit == "M" || unit == "MB") {
        factor = 1024 * 1024;
    } else if (!unit.empty() && unit != "B") {
        return false;
    }
    // The limit of 2^40 bytes is divided by the factor before comparing, so the product below
    // cannot overflow; with M the largest number accepted is 1048576. Zero is refused, and bytes
    // is written only on success: "200K" gives 200 * 1024 = 204800.
    constexpr std::uint64_t most = std::uint64_t(1) << 40;
    if (value == 0 || value > most / factor) {
        return false;
    }
    bytes = value * factor;
    return true;
}

// The number has to use up the whole text, so "0.97x" and "0,97" fail. from_chars ignores the
// locale, which keeps the decimal sign a point everywhere.
bool parseSimilarity(const std::string& text, double& similarity)
{
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The range test is negated because from_chars also reads "nan": every comparison with NaN
    // here is false, so !(...) refuses it, where value <= 0.0 || value >= 1.0 would let it
    // through.
    if (text.empty() || ec != std::errc() || ptr != end || !(value > 0.0 && value < 1.0)) {
        return false;
    }
    similarity = value;
    return true;
}

// takesValue must agree with how parseCliOptions treats longName: a flag marked true could become
// "--quiet=4", which ends there as an unknown option.
struct ShortOption
{
    char letter;
    const char* longName;
    bool takesValue;
};

constexpr ShortOption shortOptions[] = {
    {'h', "--help", false}, {'V', "--version", false}, {'q', "--quiet", false},
    {'o', "--out", true},   {'j', "--jobs", true},     {'l', "--level", true},
};

// "-qj4" becomes "--quiet" "--jobs=4": a letter that takes a value takes the rest of the argument,
// or, when nothing is left, the next argument, as the long option does.
bool expandShortOptions(const std::string& arg, std::vector<std::string>& longForms,
                        std::string& error)
{
    // Starts at 1 to pass over the dash. For "-qj4", q adds "--quiet"; j takes a value and "4" is
    // left, so "--jobs=4" is added and the loop ends, as the rest was the value and not more
    // letters.
    for (std::size_t at = 1; at < arg.size(); ++at) {
        const auto* option =
            std::find_if(std::begin(shortOptions), std::end(shortOptions),
                         [&](const ShortOption& known) { return known.letter == arg[at]; });
        if (option == std::end(shortOptions)) {
            error = "unknown option \"-" + std::string(1, arg[at]) + "\"";
            return false;
        }
        if (!option->takesValue) {
            longForms.emplace_back(option->longName);
        } else if (at + 1 < arg.size()) {
            longForms.push_back(std::string(option->longName) + "=" + arg.substr(at + 1));
            break;
        } else {
            // The bare name is enough, because the argument after the group will follow it once
            // inserted: "-qo DIR" becomes "--quiet" "--out" "DIR".
            longForms.emplace_back(option->longName);
        }
    }
    return true;
}

} // namespace

// A repeated --level, --jobs, --out or --format overwrites the earlier value, while paths and
// --from-file lists add up in order. Nothing is reset first, so the defaults hold only if the
// caller passes a fresh CliOptions.
bool parseCliOptions(const std::vector<std::string>& given, CliOptions& options, std::string& error)
{
    // Grouped short options are replaced by their long forms in place, ahead of the next argument.
    std::vector<std::string> args = given;
    bool optionsEnded = false;
    bool levelGiven = false;
    std::vector<std::string> goals;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // The empty test has to come before arg[0], and ruling out "-" guarantees the second
        // character that arg[1] reads further down.
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            options.paths.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg[1] != '-') {
            std::vector<std::string> longForms;
            if (!expandShortOptions(arg, longForms, error)) {
                return false;
            }
            // The next rounds read the inserted forms like typed ones; the group itself stays in
            // args, already behind i. Inserting can move the vector's storage and leave arg
            // dangling, so nothing may use arg between here and continue.
            args.insert(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, longForms.begin(),
                        longForms.end());
            continue;
        }
        if (arg == "--help") {
            options.help = true;
            continue;
        }
        if (arg == "--version") {
            options.version = true;
            continue;
        }
        if (arg == "--quiet") {
            options.quiet = true;
            continue;
        }
        if (arg == "--estimate") {
            options.estimate = true;
            continue;
        }
        if (arg == "--strip") {
            options.output.stripMetadata = true;
            continue;
        }
        if (arg == "--keep-date") {
            options.output.keepFileDate = true;
            continue;
        }
        if (arg == "--keep-folders") {
            options.output.keepFolders = true;
            continue;
        }
        if (arg == "--lossless") {
            goals.push_back(arg);
            options.goal.kind = GoalKind::Lossless;
            continue;
        }
        if (arg == "--again") {
            options.output.includeCompressed = true;
            continue;
        }
        std::string name = arg;
        std::string value;
        bool hasValue = false;
        // Splits at the first "=" only, so a value may hold more of them: "--out=a=b" gives
        // "--out" and "a=b".
        if (const auto eq = arg.find('='); eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            hasValue = true;
        }
        // Unknown names are refused before a value is fetched, or a mistyped flag would be
        // reported as lacking a value. Each name let through needs a branch below, because the
        // final else treats whatever is left as --out.
        if (name != "--level" && name != "--out" && name != "--jobs" && name != "--max-size" &&
            name != "--similarity" && name != "--from-file" && !isFitOption(name)) {
            error = "unknown option \"" + arg + "\"";
            return false;
        }
        if (!hasValue) {
            if (i + 1 >= args.size()) {
                error = "option " + name + " needs a value";
                return false;
            }
            // The next argument is the value whatever it looks like, so "--from-file -" works and
            // "--out --quiet" names a folder "--quiet". Advancing i keeps it from being read again
            // as a path or an option.
            value = args[++i];
        }
        if (isFitOption(name)) {
            if (!parseFitOption(name, value, options.output, error)) {
                return false;
            }
        } else if (name == "--level") {
            if (!parseWholeNumber(value, 0, 100, options.level)) {
                error = "the level must be a whole number from 0 to 100, not \"" + value + "\"";
                return false;
            }
            // Remembered apart from options.level, where a typed 5 looks the same as the default.
            levelGiven = true;
        } else if (name == "--max-size") {
            if (!parseByteSize(value, options.goal.maxBytes)) {
                error = "the size must be a number of bytes, or of K or M (200K, 2M), not \"" +
                        value + "\"";
                return false;
            }
            goals.push_back(name);
            options.goal.kind = GoalKind::MaxSize;
        } else if (name == "--similarity") {
            if (!parseSimilarity(value, options.goal.similarity)) {
                error =
                    "the similarity must be a number between 0 and 1 (0.97), not \"" + value + "\"";
                return false;
            }
            goals.push_back(name);
            options.goal.kind = GoalKind::Similarity;
        } else if (name == "--from-file") {
            if (value.empty()) {
                error = "option --from-file needs a file, or - for standard input";
                return false;
            }
            options.pathLists.push_back(value);
        } else if (name == "--jobs") {
            if (!parseWholeNumber(value, 1, 256, options.jobs)) {
                error = "the number of jobs must be a whole number from 1 to 256, not \"" + value +
                        "\"";
                return false;
            }
        } else {
            if (value.empty()) {
                error = "option --out needs a folder";
                return false;
            }
            options.outFolder = value;
        }
    }
    // Each of them chooses the level on its own.
    if (levelGiven) {
        // --level sets no goal kind and joins the list only here, at the front. A goal option
        // given as well is then at the back, the names differ, and the two are reported together.
        goals.insert(goals.begin(), "--level");
    }
    // Repeating one option passes: "--max-size 1M --max-size 2M" has the same name at both ends,
    // and the later size stands.
    if (goals.size() > 1 && goals.front() != goals.back()) {
        error = "options " + goals.front() + " and " + goals.back() + " cannot be used together";
        return false;
    }
    // Both would change the pixels a lossless output keeps.
    if (options.goal.kind == GoalKind::Lossless && options.output.resize.mode != ResizeMode::Keep) {
        error = "--lossless keeps every pixel, so it cannot make pictures smaller";
        return false;
    }
    // Looks at the resulting value, not at whether the option was given, so "--lossless --format
    // auto" passes.
    if (options.goal.kind == GoalKind::Lossless && options.output.format != OutputFormat::Auto) {
        error = "--lossless chooses each output's format itself; leave out --format";
        return false;
    }
    // An empty list is a batch with nothing to do, as a script that found no files expects.
    if (!options.help && !options.version && options.paths.empty() && options.pathLists.empty()) {
        error = "no pictures or folders given";
        return false;
    }
    return true;
}

// The figures are typed in by hand and have to follow the code: "default 5" repeats
// CliOptions::level, the ranges repeat the checks made while parsing, and the names after --format
// repeat the formats table of the fit options. The text ends with its own line break because main
// prints it with fputs, which adds none.
std::string cliUsage()
{
    return "Usage: brvcompress [--level N | --max-size SIZE | --similarity S | --lossless]\n"
           "                   [--out DIR]\n"
           "                   [--jobs N] [--strip] [--keep-date]\n"
           "                   [--long-edge N | --max-width N | --max-height N | --scale P]\n"
           "                   [--format F] [--keep-folders] [--again] [--estimate] [--quiet]\n"
           "                   [--from-file FILE]... [--] PATH...\n"
           "       brvcompress --help | --version\n"
           "Compresses pictures and folder trees: PNGs become 8-bit palette PNGs, every other\n"
           "supported picture becomes a JPEG. No existing file is ever replaced: an output whose\n"
           "name is taken gets the suffix _brvyasuo, then _brvyasuo(0), _brvyasuo(1), ...\n"
           "\n"
           "  -l, --level N\n"
           "              compression level from 0 to 100, higher compresses harder (default 5)\n"
           "  --max-size SIZE  make each output at most SIZE bytes (200K, 2M, 150000): the\n"
           "              lowest level that fits; only where none does, a smaller picture. A\n"
           "              picture that cannot get under SIZE fails and is not written\n"
           "  --similarity S  per picture the smallest output whose similarity to its source\n"
           "              is at least S (0.97); the line gives the level chosen\n"
           "  --lossless  per picture the smallest file with exactly the source's pixels: a\n"
           "              JPEG re-coded, a PNG, GIF, BMP or TIFF as PNG, a WebP or AVIF as\n"
           "              lossless WebP, each only when smaller; otherwise the source is kept.\n"
           "              Not with a size option or --format\n"
           "  -o, --out DIR\n"
           "              write every output into DIR (created if missing) instead of next to\n"
           "              its source\n"
           "  -j, --jobs N\n"
           "              compress N pictures at once (default: one per processor core); output\n"
           "              names and printed lines follow the order of the pictures all the same\n"
           "  --strip     keep none of the photo's own information (date, camera, location,\n"
           "              orientation) but its colour profile; pictures are turned upright first\n"
           "  --keep-date give each output the modification time of its source\n"
           "  --long-edge N, --max-width N, --max-height N\n"
           "              outputs at most N pixels on the longer edge, wide or high, as the\n"
           "              picture is seen; never larger than the source\n"
           "  --scale P   make outputs P percent (1 to 100) of the source's size\n"
           "  --format F  auto (default: PNG stays PNG, the rest becomes JPEG), keep (GIF,\n"
           "              BMP, TIFF, WebP, AVIF and HEIC stay in their format too), jpeg, webp\n"
           "              or avif\n"
           "  --keep-folders\n"
           "              with --out, put each picture found in a folder given into the same\n"
           "              subfolders under DIR\n"
           "  --again     also compress pictures this program made (skipped otherwise)\n"
           "  --estimate  write nothing; print each picture's estimated size at the level\n"
           "              and its similarity to the source (1 means identical)\n"
           "  -q, --quiet print only failures and the totals\n"
           "  --from-file FILE\n"
           "              also work on the paths listed in FILE, one a line (- reads standard\n"
           "              input); empty lines are skipped, every other line is taken as a path\n"
           "              as it is, never as an option; they follow the PATH arguments\n"
           "  --          take every later argument as a path, even one starting with -\n"
           "  -h, --help  show this text\n"
           "  -V, --version\n"
           "              show the program's name and version\n"
           "\n"
           "Short options can be grouped, with a value attached or apart: -qj4 -o DIR.\n"
           "On a terminal, a run of several pictures shows on standard error how many are\n"
           "done and about how long the rest takes, on one line that is cleared at the end.\n"
           "\n"
           "Files of unsupported formats are listed as skipped. A named pipe, device or socket\n"
           "with a picture's extension, or a folder that cannot be read, fails like a picture\n"
           "that cannot be compressed; links to folders are followed, each folder entered once.\n"
           "Exit status: 0 when every picture succeeded, 1 when any failed, 2 on a usage error.\n";
}

std::string cliVersion()
{
    return "brvcompress " + uiString("version") + "\n";
}
