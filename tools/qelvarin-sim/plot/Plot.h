#pragma once
// qelvarin-sim --plot: a series' results drawn as a chart into an SVG or PNG
// file. The charts are drawn with Qt Charts off-screen in a library of their
// own; this header has no Qt, so the simulator's own code stays without it.
#include <filesystem>
#include <optional>
#include <string>

#include "common/Json.h"

namespace qel::sim {

enum class PlotFormat { Svg, Png };

// The format named by the file's extension (.svg or .png, any case); none for another.
std::optional<PlotFormat> plotFormatOf(const std::filesystem::path& file);

// The three kinds of chart, each drawn from the JSON the simulator prints:
// - runs: the summary of --runs plus "decisions", one [side, condition,
//   decidedAt] per decided battle: a histogram of when the battles were
//   decided, stacked by side and condition, and the mean loss rates;
// - sweep: the output of --sweep: the own win rate with its 95 % interval
//   against the swept value;
// - campaign: the output of --campaign --runs: per operation, the seeds that
//   reached it and won it, with the win rate and its interval.
enum class PlotKind { Runs, Sweep, Campaign };

// Draws the chart and writes it (replacing the file only when complete).
// Needs no display: without one, Qt's off-screen platform is used. False
// with a message naming the file when it could not be written.
bool writePlot(PlotKind kind, const tools::Json& data, const std::filesystem::path& file, std::string* error);

}  // namespace qel::sim
