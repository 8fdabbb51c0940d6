/*
 * Recognises and stores the options for the size and format of outputs. Both functions read the
 * same table of size options: parseCliOptions first asks isFitOption, to know that a value belongs
 * to the name, and then passes both to parseFitOption.
 */
#include "app/cli/fit_options.h"

#include "app/cli/whole_number.h"

#include <utility>

namespace {

constexpr int largestEdge = 100000;

// A row added here is accepted by both functions. No row may map to ResizeMode::Keep, which
// parseFitOption takes to mean that no size rule is set yet.
const std::pair<const char*, ResizeMode> sizeOptions[] = {{"--long-edge", ResizeMode::LongEdge},
                                                          {"--max-width", ResizeMode::MaxWidth},
                                                          {"--max-height", ResizeMode::MaxHeight},
                                                          {"--scale", ResizeMode::Percent}};

// The error text in parseFitOption lists these names by hand and has to be kept in step.
const std::pair<const char*, OutputFormat> formats[] = {{"auto", OutputFormat::Auto},
                                                        {"keep", OutputFormat::Keep},
                                                        {"jpeg", OutputFormat::Jpeg},
                                                        {"webp", OutputFormat::Webp},
                                                        {"avif", OutputFormat::Avif}};

} // namespace

bool isFitOption(const std::string& name)
{
    for (const auto& [option, mode] : sizeOptions) {
        if (name == option) {
            return true;
        }
    }
    return name == "--format";
}

bool parseFitOption(const std::string& name, const std::string& value, OutputOptions& output,
                    std::string& error)
{
    if (name == "--format") {
        for (const auto& [text, format] : formats) {
            if (value == text) {
                output.format = format;
                return true;
            }
        }
        error = "the format must be auto, keep, jpeg, webp or avif, not \"" + value + "\"";
        return false;
    }
    for (const auto& [option, mode] : sizeOptions) {
        if (name != option) {
            continue;
        }
        // Refuses a second size rule, even the same one twice ("--scale 50 --scale 60"), while a
        // second --format replaces the first.
        if (output.resize.mode != ResizeMode::Keep) {
            error = "give only one of --long-edge, --max-width, --max-height and --scale";
            return false;
        }
        const bool percent = mode == ResizeMode::Percent;
        int number = 0;
        if (!parseWholeNumber(value, 1, percent ? 100 : largestEdge, number)) {
            error = percent ? "the scale must be a whole percentage from 1 to 100, not \"" + value +
                                  "\""
                            : "option " + name + " needs a whole number of pixels from 1 to " +
                                  std::to_string(largestEdge) + ", not \"" + value + "\"";
            return false;
        }
        output.resize = {mode, number};
        return true;
    }
    // Not reached through parseCliOptions, which calls this only for names that isFitOption
    // accepts.
    error = "unknown option \"" + name + "\"";
    return false;
}
