// The plots of a build without Qt Charts: refused with a message.
#include "Plot.h"

namespace qel::sim {

bool writePlot(PlotKind, const tools::Json&, const std::filesystem::path& file, std::string* error) {
    if (error) *error = file.string() + ": this build of qelvarin-sim draws no plots (built without Qt Charts)";
    return false;
}

}  // namespace qel::sim
