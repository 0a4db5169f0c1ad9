#pragma once
// Where a field of a compiled data file comes from in the readable sources:
// "d1_3.dat" + "unit[1][2].shipCount" is "scenario1/operation3.toml [enemy]
// units.fleet2.ships". Lets check name the place an author wrote.
#include <filesystem>
#include <string>

namespace qel::data {

// The source place of a field of a data file, or "" when the file or field
// has no counterpart in the sources (icons, music, unknown names). Given the
// sources folder, a script record is named by its line in the source file.
std::string sourcePlace(const std::string& file, const std::string& field,
                        const std::filesystem::path& sources = {});

}  // namespace qel::data
