#include "common/config_reader.h"

#include "common/error_numbers.h"
#include "common/fields.h"

namespace marvolen {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

}  // namespace

Status ConfigReader::PastEnd() const {
  return Error{kInputPastEnd, name_ + ": input past end of file"};
}

Result<std::string> ConfigReader::ReadLine() {
  if (pos_ >= text_.size()) return PastEnd();
  std::string line;
  while (pos_ < text_.size() && !IsLineEnd(text_[pos_])) line += text_[pos_++];
  if (pos_ < text_.size()) {
    // CR LF, LF or CR alone: each is one line end.
    if (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ++pos_;
    ++pos_;
  }
  return line;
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
  std::string item;
  if (text_[pos_] == '"') {
    ++pos_;
    while (pos_ < text_.size() && text_[pos_] != '"') item += text_[pos_++];
    if (pos_ < text_.size()) ++pos_;  // the closing quote
    while (pos_ < text_.size() && text_[pos_] != ',' && !IsLineEnd(text_[pos_])) ++pos_;
  } else {
    while (pos_ < text_.size() && text_[pos_] != ',' && !IsLineEnd(text_[pos_])) {
      item += text_[pos_++];
    }
    item = TrimRight(item);
  }
  if (pos_ < text_.size() && text_[pos_] == ',') ++pos_;
  return item;
}

}  // namespace marvolen
