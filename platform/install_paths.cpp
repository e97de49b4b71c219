/*
 * Locates the sample configuration from the running program's own path: it reads the /proc link,
 * strips two components and checks that a regular file exists under the remaining prefix.
 */
#include "platform/install_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "common/file_names.h"

namespace marvolen {

std::string InstalledSampleConfig() {
  char exe[PATH_MAX];
  // readlink writes no terminating NUL, so the returned length alone marks the end of the path.
  ssize_t length = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (length <= 0) return "";
  std::string path(exe, static_cast<std::size_t>(length));
  // PREFIX/bin/mvkill -> PREFIX
  for (int up = 0; up < 2; ++up) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return "";
    path.resize(slash);
  }
  std::string sample = path + "/share/marvolen/" + kConfigFileName;
  struct stat info {};
  return ::stat(sample.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? sample : "";
}

}  // namespace marvolen
