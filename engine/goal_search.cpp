#include "engine/goal_search.h"

#include "engine/compressor.h"
#include "engine/failure_kind.h"
#include "engine/in_memory_working_copy.h"
#include "engine/library_output.h"
#include "engine/output_format.h"
#include "engine/scaled_working_copy.h"
#include "engine/similarity.h"

#include <Magick++.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace {

constexpr int highestLevel = 100;
// Past level 0 (the level scale's top quality, 70) the same-look search goes on up to the
// encoders' top: step -k encodes at quality 70 + k, the palette asked for that quality too, where
// a PNG whose palette cannot reach it is written in full colour.
constexpr int levelTopQuality = 70;
constexpr int encoderTopQuality = 100;
constexpr int topStep = levelTopQuality - encoderTopQuality;
// A smaller picture is at most this share of the last one tried on each side, so every step makes
// progress where the size guessed from the area is too hopeful.
constexpr double largestScaleStep = 0.9;

struct Trial
{
    int level = 0;
    std::string bytes;
    double similarity = -1; ///< not measured yet
};

// The outputs of one working copy at the levels tried. Levels that map to the same encoder
// settings give the same output, which is made once. An output the image library's encoder makes
// (libraryPicture given) starts from that picture, the working copy's pixels.
class LevelTrials
{
public:
    LevelTrials(const PictureItem& item, const std::string& sourceBytes, WorkingCopy& workingCopy,
                const Plane* comparison, const CompressionSettings& settings,
                const Magick::Image* libraryPicture)
        : m_item(item), m_sourceBytes(sourceBytes), m_workingCopy(workingCopy),
          m_comparison(comparison), m_settings(settings), m_libraryPicture(libraryPicture)
    {
    }

    Trial& at(int level)
    {
        CompressionSettings settings = m_settings;
        settings.setBatchLevel(level);
        if (level < 0) {
            settings.encodeQuality = std::min(levelTopQuality - level, encoderTopQuality);
            settings.paletteQuality = settings.encodeQuality;
        }
        const std::pair key(settings.encodeQuality, settings.paletteQuality);
        auto found = m_trials.find(key);
        if (found == m_trials.end()) {
            Trial trial{.level = level, .bytes = outputBytes(settings)};
            found = m_trials.emplace(key, std::move(trial)).first;
        }
        // The lowest of the levels that give this output names it: the least compression asked.
        found->second.level = std::min(found->second.level, level);
        return found->second;
    }

    double similarity(Trial& trial)
    {
        if (trial.similarity < 0) {
            // The source's own bytes are what the user has already.
            trial.similarity =
                trial.bytes == m_sourceBytes
                    ? 1.0
                    : sampledSimilarity(
                          *m_comparison, comparisonLuma(trial.bytes, m_item.outputName),
                          figureSamplingStep(m_comparison->width, m_comparison->height));
        }
        return trial.similarity;
    }

    double similarityAt(int level) { return similarity(at(level)); }

    std::map<std::pair<int, int>, Trial>& tried() { return m_trials; }

private:
    std::string outputBytes(const CompressionSettings& settings)
    {
        if (m_libraryPicture != nullptr) {
            return makeLibraryOutputBytes(m_item, m_sourceBytes, *m_libraryPicture,
                                          m_workingCopy.resized(), settings);
        }
        return makeOutputBytes(m_item, m_sourceBytes, m_workingCopy, settings);
    }

    const PictureItem& m_item;
    const std::string& m_sourceBytes;
    WorkingCopy& m_workingCopy;
    const Plane* m_comparison;
    const CompressionSettings& m_settings;
    const Magick::Image* m_libraryPicture;
    std::map<std::pair<int, int>, Trial> m_trials;
};

// Narrows the levels between one whose value is at most 0 (passing) and one whose value is above
// (failing) down to two neighbours, each tried. The next level tried is interpolated from the two
// values, which lands near the boundary in a few tries where the value changes smoothly with the
// level; where a guess did not halve the range the middle is tried next, so no picture needs more
// than twice the tries of plain bisection.
template <typename ValueAt>
void narrowToBoundary(int passing, double passingValue, int failing, double failingValue,
                      ValueAt valueAt)
{
    bool interpolate = true;
    while (std::abs(failing - passing) > 1) {
        const int span = failing - passing;
        int next = passing + span / 2;
        if (interpolate) {
            const double share = passingValue / (passingValue - failingValue);
            next = std::clamp(passing + static_cast<int>(std::lround(share * span)),
                              std::min(passing, failing) + 1, std::max(passing, failing) - 1);
        }
        const double value = valueAt(next);
        if (value <= 0) {
            passing = next;
            passingValue = value;
        } else {
            failing = next;
            failingValue = value;
        }
        interpolate = 2 * std::abs(failing - passing) <= std::abs(span);
    }
}

// The lowest level tried whose output fits. The search starts from both ends, the least
// compression first: it is what most pictures under a generous target get, in one try; where even
// the most compression does not fit, nothing between is tried. Between them the boundary is found
// as if the size never grew with the level; where it does grow, a fitting level found on the way
// still counts.
Trial* lowestFitting(LevelTrials& trials, std::uint64_t maxBytes)
{
    // Sizes change by ratios from level to level: their logarithms change smoothly.
    const auto excess = [&](int level) {
        return std::log(static_cast<double>(trials.at(level).bytes.size()) /
                        static_cast<double>(maxBytes));
    };
    const double least = excess(0);
    if (least > 0) {
        const double most = excess(highestLevel);
        if (most <= 0) {
            narrowToBoundary(highestLevel, most, 0, least, excess);
        }
    }
    Trial* best = nullptr;
    for (auto& [key, trial] : trials.tried()) {
        if (trial.bytes.size() <= maxBytes && (best == nullptr || trial.level < best->level)) {
            best = &trial;
        }
    }
    return best;
}

// The smallest output tried whose similarity is at least the goal's, found from both ends as
// lowestFitting() does, as if the similarity never grew with the level. Where level 0 falls short,
// the steps past it are searched the same way, up to the encoders' top.
Trial* smallestSimilar(LevelTrials& trials, double goal)
{
    const auto shortfall = [&](int level) { return goal - trials.similarityAt(level); };
    const double least = shortfall(0);
    if (least <= 0) {
        const double most = shortfall(highestLevel);
        if (most > 0) {
            narrowToBoundary(0, least, highestLevel, most, shortfall);
        }
    } else {
        const double top = shortfall(topStep);
        if (top <= 0) {
            narrowToBoundary(topStep, top, 0, least, shortfall);
        }
    }
    Trial* best = nullptr;
    for (auto& [key, trial] : trials.tried()) {
        if (trial.similarity >= goal &&
            (best == nullptr || trial.bytes.size() < best->bytes.size() ||
             (trial.bytes.size() == best->bytes.size() && trial.level < best->level))) {
            best = &trial;
        }
    }
    return best;
}

GoalOutput outputOf(Trial& trial, LevelTrials& trials, bool compare)
{
    GoalOutput output;
    output.choice.level = std::max(trial.level, 0);
    output.choice.quality =
        trial.level < 0 ? std::min(levelTopQuality - trial.level, encoderTopQuality) : 0;
    if (compare) {
        output.similarity = trials.similarity(trial);
    }
    output.bytes = std::move(trial.bytes);
    return output;
}

GoalOutput searchSimilarity(const PictureItem& item, const std::string& sourceBytes,
                            InMemoryWorkingCopy& workingCopy, const CompressionSettings& settings)
{
    const bool library = isLibraryOutput(item.outputName);
    LevelTrials trials(item, sourceBytes, workingCopy, &workingCopy.comparisonPlane(), settings,
                       library ? &workingCopy.picture() : nullptr);
    if (Trial* best = smallestSimilar(trials, settings.goal.similarity)) {
        GoalOutput output = outputOf(*best, trials, true);
        // Where the not-smaller rule gave the source's look back, at a quality past level 0 say,
        // no output made that is smaller reaches the look: the line says what was kept.
        const bool source = output.bytes == sourceBytes;
        if (source || (!library && output.bytes == unchangedOutputBytes(item, sourceBytes,
                                                                        workingCopy, settings))) {
            output.choice.level = -1;
            output.choice.quality = 0;
            output.choice.kept = source                  ? KeptLook::Source
                                 : workingCopy.resized() ? KeptLook::ResizedCopy
                                                         : KeptLook::WorkingCopy;
        }
        return output;
    }
    // No level is similar enough: the source's look is kept as the not-smaller rule keeps it,
    // where that is similar enough, else the closest output, the one at the encoders' top.
    // A library format has no working copy to fall back on; its level 0 already gives the
    // source's own bytes where they are a file of that format and not larger.
    if (!library) {
        Trial unchanged{.level = -1,
                        .bytes = unchangedOutputBytes(item, sourceBytes, workingCopy, settings)};
        if (trials.similarity(unchanged) >= settings.goal.similarity) {
            const KeptLook kept = unchanged.bytes == sourceBytes ? KeptLook::Source
                                  : workingCopy.resized()        ? KeptLook::ResizedCopy
                                                                 : KeptLook::WorkingCopy;
            GoalOutput output = outputOf(unchanged, trials, true);
            output.choice.level = -1;
            output.choice.quality = 0;
            output.choice.kept = kept;
            return output;
        }
    }
    GoalOutput output = outputOf(trials.at(topStep), trials, true);
    output.choice.met = false;
    return output;
}

GoalOutput searchSize(const PictureItem& item, const std::string& sourceBytes,
                      InMemoryWorkingCopy& workingCopy, const CompressionSettings& settings,
                      bool compare)
{
    const std::uint64_t maxBytes = settings.goal.maxBytes;
    const Plane* comparison = compare ? &workingCopy.comparisonPlane() : nullptr;
    const bool library = isLibraryOutput(item.outputName);
    LevelTrials trials(item, sourceBytes, workingCopy, comparison, settings,
                       library ? &workingCopy.picture() : nullptr);
    if (Trial* best = lowestFitting(trials, maxBytes)) {
        return outputOf(*best, trials, compare);
    }
    // No level fits: a smaller picture, made from the source decoded once more. The output's size
    // goes roughly with the area, so the next size is guessed from it, and is at least a step
    // smaller.
    const std::unique_ptr<Magick::Image> source = workingCopy.sourcePicture();
    const std::size_t columns = source->columns();
    const std::size_t rows = source->rows();
    ScaledSize size{columns, rows};
    std::uint64_t smallest = trials.at(highestLevel).bytes.size();
    double factor = 1.0;
    while (true) {
        factor *= std::min(largestScaleStep, std::sqrt(static_cast<double>(maxBytes) /
                                                       static_cast<double>(smallest)));
        const ScaledSize next = scaledSize(columns, rows, factor);
        if (next.columns == size.columns && next.rows == size.rows) {
            throw PictureError(FailureKind::TargetUnreachable, targetUnreachableText(maxBytes));
        }
        size = next;
        ScaledWorkingCopy scaled(*source, size, item.isPng != 0 || library, item.sourcePath);
        LevelTrials scaledTrials(item, sourceBytes, scaled, &scaled.comparisonPlane(), settings,
                                 library ? &scaled.picture() : nullptr);
        smallest = scaledTrials.at(highestLevel).bytes.size();
        if (smallest > maxBytes) {
            continue;
        }
        GoalOutput output = outputOf(*lowestFitting(scaledTrials, maxBytes), scaledTrials, compare);
        output.choice.columns = size.columns;
        output.choice.rows = size.rows;
        return output;
    }
}

} // namespace

GoalOutput searchGoal(const PictureItem& item, const std::string& sourceBytes,
                      InMemoryWorkingCopy& workingCopy, const CompressionSettings& settings,
                      bool compare)
{
    workingCopy.keepDecoded();
    if (settings.goal.kind == GoalKind::Similarity) {
        return searchSimilarity(item, sourceBytes, workingCopy, settings);
    }
    return searchSize(item, sourceBytes, workingCopy, settings, compare);
}
