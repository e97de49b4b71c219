#pragma once
// Reading of the configuration text, MARVOLEN.CFG. Two kinds of read, as the file is laid out:
//  - ReadLine: one whole line, without its line end (CR LF, LF or CR);
//  - ReadItem: one free-format item. Blanks and empty lines before the item are skipped; an item
//    ends at a comma or at the line end and loses its trailing blanks; an item that begins with a
//    double quote runs to the next double quote, keeps its commas, and the rest of it up to the
//    comma or line end is dropped.
// Reading past the end of the text is error 62 (input past end of file).
#include <cstddef>
#include <string>
#include <string_view>

#include "common/result.h"

namespace marvolen {

class ConfigReader {
 public:
  ConfigReader() = default;
  explicit ConfigReader(std::string text, std::string name = "MARVOLEN.CFG")
      : text_(std::move(text)), name_(std::move(name)) {}

  Result<std::string> ReadLine();
  Result<std::string> ReadItem();
  // True when nothing but blanks and line ends is left: no further item can be read.
  bool AtEnd() const;
  const std::string& name() const { return name_; }

 private:
  Status PastEnd() const;

  std::string text_;
  std::string name_;
  std::size_t pos_ = 0;
};

}  // namespace marvolen
