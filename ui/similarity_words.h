#pragma once

#include <QString>

/// How far a compressed picture looks from its source, as a user reads it beside the estimate.
enum class SimilarityBand
{
    Imperceptible,
    Slight,
    Visible
};

namespace similarityWords {

/// Luma SSIM from which a result counts as imperceptibly changed, and from which as slightly
/// changed; below the second the change is visible. Chosen from the figures of real pictures at
/// several levels and a look at them (bench/similarity-levels, bench/README.md).
inline constexpr double imperceptibleFrom = 0.97;
inline constexpr double slightFrom = 0.90;

SimilarityBand bandOf(double similarity);
/// The plain word for a band: "几乎无差别", "轻微", "明显".
QString word(SimilarityBand band);
/// The figure with three decimals, 1 meaning identical ("0.987").
QString figure(double similarity);
/// A tooltip line: the figure and its word.
QString tipLine(double similarity);

} // namespace similarityWords
