/*
 * Maps a file's extension, lower-cased first so .SVG and .Png also match, to the SVG or PNG
 * format, or to none otherwise.
 */
#include <algorithm>
#include <cctype>

#include "Plot.h"

namespace qel::sim {

std::optional<PlotFormat> plotFormatOf(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == ".svg") return PlotFormat::Svg;
    if (ext == ".png") return PlotFormat::Png;
    return std::nullopt;
}

}  // namespace qel::sim
