#pragma once
// A fresh temporary directory for one test, removed with everything in it at the end.
#include <string>
#include <vector>

namespace marvolen::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;  // empty when missing
  bool Exists(const std::string& name) const;

 private:
  std::string path_;
};

// The names in a directory, sorted, without . and ..; empty when it cannot be read.
std::vector<std::string> NamesIn(const std::string& directory);

}  // namespace marvolen::testing
