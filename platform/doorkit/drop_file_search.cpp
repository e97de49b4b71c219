/*
 * Finds and reads the drop file as raw text, without looking at its meaning. ReadDropFileText
 * tries the path as given, then the same name in any case, and returns the text with the path that
 * was opened. ReadDefaultDropFile looks for a fixed list of names in the current directory and
 * reads through the same path. Failures come back as an Error with the door's own numbers.
 */
#include "platform/doorkit/drop_file_search.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "common/error_numbers.h"

namespace marvolen {
namespace {

constexpr std::size_t kMostDropFileBytes = 64 * 1024;  // real ones are under 2 KB

int ErrorNumberOf(int error) {
  switch (error) {
    case ENOENT: return kFileNotFound;
    case EACCES:
    case EPERM: return kPermissionDenied;
    case ENOTDIR: return kPathNotFound;
    case EIO: return kDeviceIoError;
    default: return kPathFileAccess;
  }
}

// The name in `path`'s directory that matches its last component in any case; empty if none.
std::string FindAnyCase(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  // The slash stays on the directory part, so "/DOOR.SYS" is looked up in "/" and the result can
  // be joined without adding one.
  std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(dir.c_str()), &closedir);
  if (!listing) return "";
  while (dirent* entry = readdir(listing.get())) {
    // If two names differ only in case, the one readdir lists first wins.
    if (strcasecmp(entry->d_name, base.c_str()) == 0) {
      return slash == std::string::npos ? std::string(entry->d_name) : dir + entry->d_name;
    }
  }
  return "";
}

Result<std::string> ReadWhole(const std::string& path) {
  // Without waiting: a FIFO in the drop file's place would hold the door before its caller saw
  // a byte, and a device such as /dev/zero would never end.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    int error = errno;
    return Error{ErrorNumberOf(error),
                 "cannot read the drop file " + path + ": " + std::strerror(error)};
  }
  struct stat info {};
  // Asking the open descriptor rather than the path means the file checked is the file read.
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return Error{kPathFileAccess, "cannot read the drop file " + path + ": not a plain file"};
  }
  std::string text;
  char buffer[4096];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Saved before close, which may change errno.
      int error = errno;
      close(fd);
      return Error{ErrorNumberOf(error),
                   "cannot read the drop file " + path + ": " + std::strerror(error)};
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    // Checked after each block, so a file of exactly 65536 bytes passes and the text cannot grow
    // without end.
    if (text.size() > kMostDropFileBytes) {
      close(fd);
      return Error{kDamagedFile, "the drop file " + path + " is far too long"};
    }
  }
  close(fd);
  return text;
}

}  // namespace

Result<DropFileText> ReadDropFileText(const std::string& path) {
  std::string found = path;
  // A missing path starts the search; another failure is left for ReadWhole's open to meet.
  if (access(path.c_str(), F_OK) != 0 && errno == ENOENT) {
    found = FindAnyCase(path);
    if (found.empty()) {
      return Error{kFileNotFound, "cannot find the drop file " + path};
    }
  }
  Result<std::string> text = ReadWhole(found);
  if (!text) return text.status();
  return DropFileText{found, std::move(text).value()};
}

Result<DropFileText> ReadDefaultDropFile() {
  for (const char* name : {"DOOR32.SYS", "DOOR.SYS", "DORINFO1.DEF", "CHAIN.TXT"}) {
    std::string found = FindAnyCase(name);
    // The first name found settles it: if that file cannot be read, its error is returned and
    // later names are not tried.
    if (!found.empty()) return ReadDropFileText(found);
  }
  return Error{kFileNotFound,
               "cannot find a drop file (DOOR32.SYS, DOOR.SYS, DORINFO1.DEF or CHAIN.TXT) in the "
               "current directory; name one with -d"};
}

}  // namespace marvolen
