/*
 * Gives a test a uniquely named directory under the system temporary path and deletes the whole
 * tree when the object goes. Files are written and read as raw bytes, so line ends reach the test
 * unchanged.
 */
#include "tests/support/temp_dir.h"

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace marvolen::testing {

TempDir::TempDir() {
  // mkdtemp replaces the X characters in this buffer, so the real path exists only after the call.
  std::string pattern = (std::filesystem::temp_directory_path() / "marvolen-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void TempDir::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(File(name), std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string TempDir::Read(const std::string& name) const {
  std::ifstream in(File(name), std::ios::binary);
  std::ostringstream bytes;
  // A file that did not open inserts nothing, which leaves the string empty.
  bytes << in.rdbuf();
  return bytes.str();
}

bool TempDir::Exists(const std::string& name) const {
  struct stat info {};
  return ::stat(File(name).c_str(), &info) == 0;
}

std::vector<std::string> NamesIn(const std::string& directory) {
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(directory.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
  }
  // readdir promises no order.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace marvolen::testing
