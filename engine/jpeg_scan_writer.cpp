/*
 * Writes JPEG coefficients under several scan scripts and returns the smallest result. Each
 * attempt uses a fresh compressor, which takes its frame parameters from a file that was read or
 * from a layout, codes the arrays with optimised Huffman tables and sends the bytes through one
 * shared buffer into a string. Fatal library errors jump back into the one function that drives
 * the compressor; it returns false and its caller throws. The arrays, and the source if there is
 * one, must stay alive across all attempts.
 */
#include "engine/jpeg_scan_writer.h"

#include "engine/jpeg_jump_errors.h"

#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// Collects the written bytes in a string the caller owns, so a failed write leaves nothing to
// free.
struct StringDestination
{
    // Must stay the first member: the callbacks cast the library's pointer to it back to the whole
    // struct.
    jpeg_destination_mgr manager;
    std::string* bytes;
    std::array<JOCTET, 65536> buffer;
};

// Offers the library the entire buffer. It runs at the start of a file and after each flush, so
// one destination can serve many writes in turn.
void startBytes(j_compress_ptr info)
{
    auto* destination = reinterpret_cast<StringDestination*>(info->dest);
    destination->manager.next_output_byte = destination->buffer.data();
    destination->manager.free_in_buffer = destination->buffer.size();
}

boolean flushBytes(j_compress_ptr info)
{
    auto* destination = reinterpret_cast<StringDestination*>(info->dest);
    // The library calls this when the buffer is full and expects all of it to be taken, whatever
    // free_in_buffer says, so the full size is appended.
    destination->bytes->append(reinterpret_cast<const char*>(destination->buffer.data()),
                               destination->buffer.size());
    startBytes(info);
    return TRUE;
}

void finishBytes(j_compress_ptr info)
{
    // Only the used part of the last buffer counts: with 65,000 of the 65,536 bytes still free,
    // 536 are appended.
    auto* destination = reinterpret_cast<StringDestination*>(info->dest);
    destination->bytes->append(reinterpret_cast<const char*>(destination->buffer.data()),
                               destination->buffer.size() - destination->manager.free_in_buffer);
}

// One scan script; an empty one codes sequentially, simple asks the library's standard script.
struct ScanScript
{
    std::vector<jpeg_scan_info> scans;
    bool simple = false;
};

// Codes the zigzag positions first..last of one component, since progressive AC scans may not mix
// components. high is the bit position the previous pass stopped at (0 on a first pass), low the
// one this pass stops at.
jpeg_scan_info scan(int component, int first, int last, int high, int low)
{
    jpeg_scan_info info{};
    info.comps_in_scan = 1;
    info.component_index[0] = component;
    info.Ss = first;
    info.Se = last;
    info.Ah = high;
    info.Al = low;
    return info;
}

// Ss, Se, Ah and Al stay 0, which selects the DC coefficient alone at full precision.
jpeg_scan_info dcScan(int components)
{
    jpeg_scan_info info{};
    info.comps_in_scan = components;
    for (int c = 0; c < components; ++c) {
        info.component_index[c] = c;
    }
    return info;
}

// The first component carries most of the detail: its bands and bit planes go in separate scans
// in some scripts; the others get their bands whole or split once.
std::vector<ScanScript> candidateScripts(int components)
{
    std::vector<ScanScript> scripts;
    scripts.push_back({});
    ScanScript simple;
    simple.simple = true;
    scripts.push_back(simple);
    // dcScan puts all components into one scan, and a scan holds at most four.
    if (components > 4) {
        return scripts;
    }
    // DC has to come first, because a component's AC scans may only follow its DC scan. Each
    // script must also bring every coefficient of every component down to bit 0, or the file would
    // lose detail.
    const auto script = [&](auto&& addLuma, auto&& addOthers, auto&& addLumaEnd) {
        ScanScript s;
        s.scans.push_back(dcScan(components));
        addLuma(s.scans);
        for (int c = 1; c < components; ++c) {
            addOthers(s.scans, c);
        }
        addLumaEnd(s.scans);
        scripts.push_back(std::move(s));
    };
    const auto nothing = [](std::vector<jpeg_scan_info>&) {};
    // Low bands first with two bits held back, refined after the colour.
    script([](auto& s) { s.push_back(scan(0, 1, 8, 0, 2)); },
           [](auto& s, int c) { s.push_back(scan(c, 1, 8, 0, 0)); },
           [&](auto& s) {
               // A coefficient of 13 (binary 1101) in this band is sent as 3 here, its top two
               // bits; the next two scans add the bits 0 and 1. They span 1..63 because both bands
               // have stopped at bit 2 by then.
               s.push_back(scan(0, 9, 63, 0, 2));
               s.push_back(scan(0, 1, 63, 2, 1));
               s.push_back(scan(0, 1, 63, 1, 0));
               for (int c = 1; c < components; ++c) {
                   s.push_back(scan(c, 9, 63, 0, 0));
               }
           });
    // Bands only, no bit planes.
    script(
        [](auto& s) {
            s.push_back(scan(0, 1, 8, 0, 0));
            s.push_back(scan(0, 9, 63, 0, 0));
        },
        [](auto& s, int c) { s.push_back(scan(c, 1, 63, 0, 0)); }, nothing);
    script([](auto& s) { s.push_back(scan(0, 1, 63, 0, 0)); },
           [](auto& s, int c) { s.push_back(scan(c, 1, 63, 0, 0)); }, nothing);
    // One bit held back over a split at 5.
    script([](auto& s) { s.push_back(scan(0, 1, 5, 0, 1)); },
           [](auto& s, int c) { s.push_back(scan(c, 1, 63, 0, 0)); },
           [](auto& s) {
               s.push_back(scan(0, 6, 63, 0, 1));
               s.push_back(scan(0, 1, 63, 1, 0));
           });
    return scripts;
}

// Marker copies the library writes itself from the frame's parameters are left out.
bool writtenByLibrary(const jpeg_compress_struct& info, const jpeg_marker_struct& marker)
{
    const auto startsWith = [&](const char* signature, unsigned length) {
        // The length test comes first so that memcmp never reads past a short marker. Five bytes
        // of "JFIF" include its closing zero.
        return marker.data_length >= length && std::memcmp(marker.data, signature, length) == 0;
    };
    return (info.write_JFIF_header && marker.marker == JPEG_APP0 && startsWith("JFIF", 5)) ||
           (info.write_Adobe_marker && marker.marker == JPEG_APP0 + 14 && startsWith("Adobe", 5));
}

void applyLayout(jpeg_compress_struct& info, const JpegFrameLayout& layout)
{
    info.image_width = layout.width;
    info.image_height = layout.height;
    info.input_components = layout.components;
    info.in_color_space = layout.components == 1 ? JCS_GRAYSCALE : JCS_YCbCr;
    // The defaults depend on in_color_space, and these two calls reset sampling factors, table
    // numbers and density, so the layout's own values have to be set after them.
    jpeg_set_defaults(&info);
    jpeg_set_colorspace(&info, info.in_color_space);
    for (int c = 0; c < layout.components; ++c) {
        const int sampling = c == 0 ? layout.lumaSampling : 1;
        info.comp_info[c].h_samp_factor = sampling;
        info.comp_info[c].v_samp_factor = sampling;
        info.comp_info[c].quant_tbl_no = c == 0 ? 0 : 1;
    }
    for (int t = 0; t < (layout.components == 1 ? 1 : 2); ++t) {
        unsigned int table[64];
        for (int k = 0; k < 64; ++k) {
            table[k] = layout.quantTables[t][k];
        }
        // A scale of 100 percent leaves the steps as they are; TRUE caps them at 255 for baseline
        // files.
        jpeg_add_quant_table(&info, t, table, 100, TRUE);
    }
    info.density_unit = layout.densityUnit;
    info.X_density = layout.xDensity;
    info.Y_density = layout.yDensity;
}

// Holds no object with a destructor: the library's errors jump back into it.
bool writeWithScript(const JpegCoefficientSet& set, const ScanScript& script,
                     StringDestination& destination)
{
    jpeg_compress_struct info;
    JpegJumpErrors errors;
    info.err = useJumpingErrors(errors);
    jpeg_create_compress(&info);
    // Fatal errors in the calls below land in this branch, which frees the compressor. The
    // caller's string may then hold part of a file.
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    destination.manager.init_destination = startBytes;
    destination.manager.empty_output_buffer = flushBytes;
    destination.manager.term_destination = finishBytes;
    info.dest = &destination.manager;
    if (set.source != nullptr) {
        jpeg_copy_critical_parameters(set.source, &info);
    } else {
        applyLayout(info, *set.layout);
    }
    info.optimize_coding = TRUE;
    if (script.simple) {
        // Builds its script from the component count and colour space, so it must follow the
        // parameter set-up above.
        jpeg_simple_progression(&info);
    } else if (!script.scans.empty()) {
        // The compressor borrows this array, so the script has to outlive jpeg_finish_compress.
        info.scan_info = script.scans.data();
        info.num_scans = static_cast<int>(script.scans.size());
    }
    // Starts the file and registers the arrays; the coefficients themselves are coded in
    // jpeg_finish_compress. Extra markers can only be written between these two calls.
    jpeg_write_coefficients(&info, set.arrays);
    if (set.source != nullptr) {
        for (jpeg_saved_marker_ptr marker = set.source->marker_list; marker != nullptr;
             marker = marker->next) {
            if (!writtenByLibrary(info, *marker)) {
                jpeg_write_marker(&info, marker->marker, marker->data, marker->data_length);
            }
        }
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

// Either source or layout must be set, and source wins if both are. With up to four components
// there are six scripts: a sample costs six small writes and one full write, no sample six full
// ones.
std::string writeSmallestJpeg(const JpegCoefficientSet& set, const JpegCoefficientSet* sample)
{
    const int components =
        set.source != nullptr ? set.source->num_components : set.layout->components;
    std::vector<ScanScript> scripts = candidateScripts(components);
    auto destination = std::make_unique<StringDestination>();
    const auto write = [&](const JpegCoefficientSet& coefficients, const ScanScript& script) {
        std::string bytes;
        destination->bytes = &bytes;
        if (!writeWithScript(coefficients, script, *destination)) {
            throw std::runtime_error("the JPEG coefficients could not be written");
        }
        return bytes;
    };
    if (sample != nullptr && scripts.size() > 1) {
        // The sample's ranking agrees with the full files' but for a few bytes a picture, and a
        // second full write costs about a tenth of a batch of photos (bench/README.md).
        std::size_t best = 0;
        std::size_t bestSize = 0;
        for (std::size_t s = 0; s < scripts.size(); ++s) {
            const std::size_t size = write(*sample, scripts[s]).size();
            // The strict comparison keeps the earlier script on a tie.
            if (s == 0 || size < bestSize) {
                best = s;
                bestSize = size;
            }
        }
        return write(set, scripts[best]);
    }
    std::string smallest;
    for (const ScanScript& script : scripts) {
        std::string bytes = write(set, script);
        if (smallest.empty() || bytes.size() < smallest.size()) {
            smallest = std::move(bytes);
        }
    }
    return smallest;
}
