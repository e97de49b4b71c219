/*
 * Builds the names of temporary files and removes those whose writer is gone. Both sweeps run the
 * same directory loop and differ only in how they take a writer's process id from an entry name:
 * one accepts a single base name, the other whatever precedes the last ".tmp". An entry must pass
 * the name, process and lock tests, in that order, before it is unlinked.
 */
#include "platform/leftover_temporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <limits>
#include <optional>
#include <string_view>

#include "platform/posix_descriptor.h"

namespace marvolen {
namespace {

// The writer of `entry`, when it is a temporary file of `name`.
std::optional<pid_t> TemporaryWriter(std::string_view entry, std::string_view name) {
  std::string prefix = std::string(name) + ".tmp";
  if (entry.substr(0, prefix.size()) != prefix) return std::nullopt;
  std::string_view rest = entry.substr(prefix.size());
  // For name "A.DAT", the entry "A.DAT.tmp412.3" leaves "412.3" and gives 412; "412.3.1" is
  // refused, since "3.1" is not all digits.
  std::size_t dot = rest.find('.');
  auto digits = [](std::string_view text) {
    return !text.empty() && text.size() <= 10 &&
           text.find_first_not_of("0123456789") == std::string_view::npos;
  };
  if (dot == std::string_view::npos || !digits(rest.substr(0, dot)) ||
      !digits(rest.substr(dot + 1))) {
    return std::nullopt;
  }
  long pid = std::stol(std::string(rest.substr(0, dot)));
  // Zero must not get through: kill(0, 0) addresses the caller's own process group and would
  // succeed.
  if (pid <= 0 || pid > std::numeric_limits<pid_t>::max()) return std::nullopt;
  return static_cast<pid_t>(pid);
}

// Signal 0 delivers nothing and only tests for the process; EPERM means it exists under another
// user.
bool ProcessExists(pid_t pid) { return pid == ::getpid() || ::kill(pid, 0) == 0 || errno == EPERM; }

// Removes the files of `folder` that `writer_of` names a writer for, when that writer has ended
// and nobody holds the file.
int RemoveLeftovers(const std::string& folder,
                    const std::function<std::optional<pid_t>(std::string_view)>& writer_of) {
  DIR* listing = ::opendir(folder.c_str());
  // A folder that cannot be listed counts as nothing removed, not as an error.
  if (listing == nullptr) return 0;
  int removed = 0;
  while (const dirent* entry = ::readdir(listing)) {
    std::optional<pid_t> writer = writer_of(entry->d_name);
    if (!writer || ProcessExists(*writer)) continue;
    // Only a plain file that nobody holds: a writer that is still at work keeps its lock.
    Descriptor fd(
        ::openat(::dirfd(listing), entry->d_name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        !LockWhole(fd.get())) {
      continue;
    }
    // The lock just taken lasts until fd closes at the end of this pass, so it covers the unlink.
    if (::unlinkat(::dirfd(listing), entry->d_name, 0) == 0) ++removed;
  }
  ::closedir(listing);
  return removed;
}

}  // namespace

std::string TemporaryPathFor(const std::string& path, unsigned serial) {
  return path + ".tmp" + std::to_string(::getpid()) + "." + std::to_string(serial);
}

int RemoveLeftoversOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  // "/A" gives the folder "/", "d/A" gives "d".
  std::string folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  return RemoveLeftovers(folder,
                         [&base](std::string_view entry) { return TemporaryWriter(entry, base); });
}

int RemoveLeftoversIn(const std::string& folder) {
  return RemoveLeftovers(folder, [](std::string_view entry) {
    // The last ".tmp" counts: "A.tmp1.tmp20.5" belongs to "A.tmp1", writer 20.
    const std::size_t tmp = entry.rfind(".tmp");
    if (tmp == std::string_view::npos || tmp == 0) return std::optional<pid_t>();
    return TemporaryWriter(entry, entry.substr(0, tmp));
  });
}

}  // namespace marvolen
