#pragma once
// Where the installed programs' companion files are: `cmake --install` puts the programs in
// PREFIX/bin and the sample files in PREFIX/share/marvolen.
#include <string>

namespace marvolen {

// The sample MARVOLEN.CFG installed beside the running program (PREFIX/share/marvolen/), or
// empty when the program does not run from an installed tree (a build folder, a copy).
std::string InstalledSampleConfig();

}  // namespace marvolen
