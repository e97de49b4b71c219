#pragma once
// Loading MARVOLEN.INI from the game directory (the file system's own directory).
#include <string>
#include <vector>

#include "common/extension_settings.h"
#include "platform/files.h"

namespace marvolen {

// The extension settings of the game directory. No MARVOLEN.INI: the classic door, no problem
// line and no read at all. `problems` receives the lines to log (see ReadExtensionSettings).
ExtensionSettings LoadExtensionSettings(FileSystem& files, std::vector<std::string>& problems);

}  // namespace marvolen
