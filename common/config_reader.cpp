/*
 * Cuts a configuration text held whole in memory into lines and items. ReadLine and ReadItem move
 * one shared position forward, so the order of the calls decides what each one gets. Line numbers
 * are not tracked on the way but counted again from the start when an error or a caller needs one.
 */
#include "common/config_reader.h"

#include "common/error_numbers.h"
#include "common/fields.h"
#include "common/line_split.h"

namespace marvolen {
namespace {

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

ConfigReader::ConfigReader(std::string text, std::string name)
    : text_(std::move(text)), name_(std::move(name)) {
  // For a text shorter than the mark, substr just yields fewer bytes and the comparison fails.
  if (std::string_view(text_).substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    start_ = kByteOrderMark.size();
  }
  pos_ = start_;
  item_start_ = start_;
}

int ConfigReader::LineAt(std::size_t pos) const {
  int line = 1;
  for (std::size_t i = start_; i < pos && i < text_.size(); ++i) {
    if (text_[i] == '\r' && i + 1 < text_.size() && text_[i + 1] == '\n') ++i;
    if (IsLineEnd(text_[i])) ++line;
  }
  return line;
}

Status ConfigReader::PastEnd() const {
  // The line that was asked for: the one after the last line the file holds.
  int line = LineAt(text_.size());
  if (text_.size() > start_ && !IsLineEnd(text_.back())) ++line;
  return Error{kInputPastEnd, PrintableText(name_) + " ends before line " + std::to_string(line) +
                                  " (lines 1 to 8 are needed)"};
}

Result<std::string> ConfigReader::ReadLine() {
  if (pos_ >= text_.size()) return PastEnd();
  return std::string(NextLine(text_, pos_));
}

bool ConfigReader::AtEnd() const {
  for (std::size_t i = pos_; i < text_.size(); ++i) {
    if (!IsBlank(text_[i]) && !IsLineEnd(text_[i])) return false;
  }
  return true;
}

Result<std::string> ConfigReader::ReadItem() {
  while (pos_ < text_.size() && (IsBlank(text_[pos_]) || IsLineEnd(text_[pos_]))) ++pos_;
  if (pos_ >= text_.size()) return PastEnd();
  item_start_ = pos_;
  std::string item;
  if (text_[pos_] == '"') {
    ++pos_;
    while (pos_ < text_.size() && text_[pos_] != '"') item += text_[pos_++];
    // Without a closing quote the item runs on over line ends to the end of the text.
    if (pos_ < text_.size()) ++pos_;  // the closing quote
    while (pos_ < text_.size() && text_[pos_] != ',' && !IsLineEnd(text_[pos_])) ++pos_;
  } else {
    while (pos_ < text_.size() && text_[pos_] != ',' && !IsLineEnd(text_[pos_])) {
      item += text_[pos_++];
    }
    item = TrimRight(item);
  }
  // Takes the comma but leaves a line end for the next read. So "a,,b" gives a, an empty item and
  // b, while a line end after a comma is skipped and adds no empty item.
  if (pos_ < text_.size() && text_[pos_] == ',') ++pos_;
  return item;
}

}  // namespace marvolen
