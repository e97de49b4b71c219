#pragma once
// Reading of the configuration text, MARVOLEN.CFG. Two kinds of read, as the file is laid out:
//  - ReadLine: one whole line, without its line end (CR LF, LF or CR);
//  - ReadItem: one free-format item. Blanks and empty lines before the item are skipped; an item
//    ends at a comma or at the line end and loses its trailing blanks; an item that begins with a
//    double quote runs to the next double quote, keeps its commas, and the rest of it up to the
//    comma or line end is dropped.
// Reading past the end of the text is error 62 (input past end of file); its detail names the
// line the file ends before. A UTF-8 byte-order mark at the start (as Windows Notepad writes one)
// is skipped.
#include <cstddef>
#include <string>
#include <string_view>

#include "common/file_names.h"
#include "common/result.h"

namespace marvolen {

class ConfigReader {
 public:
  ConfigReader() = default;
  explicit ConfigReader(std::string text, std::string name = kConfigFileName);

  Result<std::string> ReadLine();
  Result<std::string> ReadItem();
  // True when nothing but blanks and line ends is left: no further item can be read.
  bool AtEnd() const;
  const std::string& name() const { return name_; }
  // The line (from 1) on which the value of the last ReadItem began.
  int LineOfLastItem() const { return LineAt(item_start_); }

 private:
  Status PastEnd() const;
  // The line (from 1) that the byte at `pos` belongs to.
  int LineAt(std::size_t pos) const;

  std::string text_;
  std::string name_;
  std::size_t pos_ = 0;
  std::size_t start_ = 0;  // after the byte-order mark, if any
  std::size_t item_start_ = 0;
};

}  // namespace marvolen
