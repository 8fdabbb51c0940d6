/*
 * Chooses by format how a copy loses its metadata, and refuses with nullopt where that would take
 * a new encode.
 */
#include "engine/source_copy.h"

#include "engine/jpeg_segments.h"
#include "engine/photo_metadata.h"
#include "engine/png_chunks.h"
#include "engine/webp_container.h"

std::optional<std::string> publishableSource(const std::string& sourceBytes, bool strip)
{
    if (!strip) {
        return sourceBytes;
    }
    const PhotoMetadata kept = readPhotoMetadata(sourceBytes, true);
    // Tested before any format branch, so a turned JPEG, PNG or WebP is refused too.
    if (kept.turned) {
        return std::nullopt;
    }
    if (isJpegData(sourceBytes) || isPngData(sourceBytes)) {
        return applyMetadataRule(sourceBytes, kept);
    }
    if (std::optional<std::string> webp = withoutWebpMetadata(sourceBytes)) {
        return webp;
    }
    // Reached only when no branch above gave a result; one non-empty block is enough to refuse.
    const PhotoMetadata personal = readPhotoMetadata(sourceBytes, false);
    if (!personal.exif.empty() || !personal.xmp.empty() || !personal.iptcIrb.empty()) {
        return std::nullopt;
    }
    return sourceBytes;
}
