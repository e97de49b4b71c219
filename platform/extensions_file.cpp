/*
 * Tells a missing settings file, which yields default settings, from one to read and parse.
 */
#include "platform/extensions_file.h"

namespace marvolen {

ExtensionSettings LoadExtensionSettings(FileSystem& files, std::vector<std::string>& problems) {
  if (!files.Exists(kExtensionsFileName)) return ExtensionSettings{};
  return ExtensionSettingsFromFile(files.ReadFile(kExtensionsFileName), problems);
}

}  // namespace marvolen
