/*
 * Reads and rewrites single entries of INI files, opening the file anew on each call and keeping
 * nothing in memory in between. Reading and writing find their place the same way: each line is
 * stripped of whitespace, then tested as a section header or as an entry, and only the first
 * section of a name counts. A write copies the lines to a scratch file, changes or adds one entry
 * on the way, and copies the result back over the target.
 */
#include "core/settings.h"

#include <algorithm>
#include <fstream>
#include <limits>

namespace {

constexpr std::string_view lineBreak = "\r\n";

bool isIniWhitespace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

/// One line without its line break; a CR LF break counts as one, as text-mode reading has it.
bool readLine(std::istream& in, std::string& line)
{
    if (!std::getline(in, line)) {
        return false;
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return true;
}

void writeLine(std::ostream& out, std::string_view line)
{
    out << line << lineBreak;
}

bool isSectionStart(const std::string& stripped)
{
    return !stripped.empty() && stripped.front() == '[';
}

/// True when `stripped` is `key` + "=" + something; `minValueLength` is 1 for reads (an empty
/// value does not count) and 0 for writes (an empty value is replaced too).
bool isEntryOf(const std::string& stripped, const std::string& key, size_t minValueLength)
{
    // The length test comes first, so that stripped[key.size()] is in range. For the key "fsi",
    // "fsi=2" has 5 characters and passes with either minimum, while "fsi=" has 4 and passes only
    // with 0.
    return stripped.size() >= key.size() + 1 + minValueLength &&
           stripped.compare(0, key.size(), key) == 0 && stripped[key.size()] == '=';
}

bool hasLineBreak(const std::string& text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}

} // namespace

std::string StripWhitespace(std::string_view text)
{
    std::string stripped;
    stripped.reserve(text.size());
    std::copy_if(text.begin(), text.end(), std::back_inserter(stripped),
                 [](char c) { return !isIniWhitespace(c); });
    return stripped;
}

std::string ReadIniString(const std::string& section, const std::string& key,
                          const std::string& defaultValue, const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return defaultValue;
    }
    const std::string header = "[" + section + "]";
    std::string line;
    bool inSection = false;
    // Stops with the stream just behind the header, so the next loop starts at the section's first
    // line.
    while (!inSection && readLine(in, line)) {
        inSection = StripWhitespace(line) == header;
    }
    if (!inSection) {
        return defaultValue;
    }
    while (readLine(in, line)) {
        const std::string stripped = StripWhitespace(line);
        if (isSectionStart(stripped)) {
            // Only the first section of that name is searched.
            return defaultValue;
        }
        if (isEntryOf(stripped, key, 1)) {
            return stripped.substr(key.size() + 1);
        }
    }
    return defaultValue;
}

int32_t ReadIniInt(const std::string& section, const std::string& key, int32_t defaultValue,
                   const std::string& path)
{
    const std::string text = ReadIniString(section, key, std::to_string(defaultValue), path);
    size_t pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    // One more than the largest int32_t, so that "-2147483648" keeps its full magnitude. Capping
    // at each digit also keeps the product far from overflowing: "9999999999" stops at 2147483648
    // and is then clamped to 2147483647.
    constexpr int64_t limit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    int64_t magnitude = 0;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
        magnitude = std::min(magnitude * 10 + (text[pos] - '0'), limit);
    }
    const int64_t value = negative ? -magnitude : magnitude;
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

bool WriteIniString(const std::string& section, const std::string& key, const std::string& value,
                    const std::string& path)
{
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value)) {
        return false;
    }
    const std::string scratchPath = path + ".zbk";
    {
        // Both streams live in this block, so they are closed before the target is truncated
        // below. A failure in here leaves the target as it was, and a missing target is not
        // created.
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            return false;
        }
        std::ofstream scratch(scratchPath, std::ios::binary | std::ios::trunc);
        if (!scratch) {
            return false;
        }
        const std::string header = "[" + section + "]";
        // The spaces around "=" vanish when the line is stripped, so "fsi = 1" is found again as
        // "fsi=1".
        const std::string entry = key + " = " + value;
        bool done = false;
        std::string line;
        while (readLine(in, line)) {
            // Written before the test, so the matching header is already in the scratch file when
            // its entries are walked.
            writeLine(scratch, line);
            if (done || StripWhitespace(line) != header) {
                continue;
            }
            done = true;
            std::string member;
            bool replaced = false;
            while (!replaced && readLine(in, member)) {
                const std::string stripped = StripWhitespace(member);
                if (isSectionStart(stripped)) {
                    // Insert just before the next section's header.
                    writeLine(scratch, entry);
                    // The member just read is the next section's header and must be copied too, or
                    // that section's entries would fall into this one.
                    writeLine(scratch, member);
                    replaced = true;
                } else if (isEntryOf(stripped, key, 0)) {
                    writeLine(scratch, entry);
                    replaced = true;
                } else {
                    writeLine(scratch, member);
                }
            }
            if (!replaced) {
                // The section ran to the end of the file without the key.
                writeLine(scratch, entry);
            }
        }
        if (!done) {
            writeLine(scratch, header);
            writeLine(scratch, entry);
        }
        // Forces buffered text out, so that a full disk shows in the stream state while the target
        // is still whole.
        scratch.flush();
        if (!scratch) {
            return false;
        }
    }
    // The scratch file stays beside the target; the target gets its lines back.
    std::ifstream scratch(scratchPath, std::ios::binary);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!scratch || !out) {
        return false;
    }
    // Inserting an empty buffer would count as a failure, but the scratch file holds at least the
    // header and the entry.
    out << scratch.rdbuf();
    out.flush();
    return static_cast<bool>(out);
}
