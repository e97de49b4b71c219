#include "platform/doorkit/output_writer.h"

#include <utility>

#include "platform/doorkit/cp437.h"

namespace marvolen {
namespace {

int ForegroundOf(int text_color) { return text_color >= 1 && text_color <= 7 ? text_color : 7; }
int BackgroundOf(int back_color) { return back_color >= 1 && back_color <= 7 ? back_color : 0; }

}  // namespace

void OutputWriter::SetColor(bool color) {
  if (color == color_) return;
  if (color_ && known_) pending_ += "\x1b[0m";
  color_ = color;
  known_ = false;
}

void OutputWriter::SetAttribute(int text_color, int back_color) {
  int fg = ForegroundOf(text_color);
  int bg = BackgroundOf(back_color);
  std::string params;
  if (!known_) {
    params = "0;1;3" + std::to_string(fg);
    if (bg != 0) params += ";4" + std::to_string(bg);
  } else {
    if (fg != text_color_) params = "3" + std::to_string(fg);
    if (bg != back_color_) {
      if (!params.empty()) params += ';';
      params += bg == 0 ? std::string("49") : "4" + std::to_string(bg);
    }
  }
  if (params.empty()) return;
  pending_ += "\x1b[" + params + "m";
  known_ = true;
  text_color_ = fg;
  back_color_ = bg;
}

void OutputWriter::Text(std::string_view cp437, int text_color, int back_color) {
  if (cp437.empty()) return;
  if (color_) SetAttribute(text_color, back_color);
  sysop_attribute_ = false;
  Characters(cp437);
}

void OutputWriter::Characters(std::string_view cp437) {
  for (char c : cp437) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte == '\t' || byte == 0xFF) byte = ' ';
    if (byte < 32 || byte == 127) continue;
    if (utf8_ && byte >= 128) {
      AppendUtf8(Cp437ToUnicode(byte), pending_);
    } else {
      pending_.push_back(static_cast<char>(byte));
    }
  }
}

void OutputWriter::TextWithSequences(std::string_view cp437, int text_color, int back_color) {
  if (cp437.empty()) return;
  // The door's colour, unless the sysop's own sequences set the colour last: then it goes on
  // from one line of the sysop's text to the next, as the sysop drew it.
  if (color_ && !sysop_attribute_) SetAttribute(text_color, back_color);
  std::size_t start = 0;  // of the text not written yet
  for (std::size_t at = 0; at < cp437.size();) {
    std::size_t length = CsiSequenceLength(cp437.substr(at));
    if (length == 0) {
      ++at;
      continue;
    }
    Characters(cp437.substr(start, at - start));
    if (color_) {
      pending_.append(cp437.substr(at, length));
      known_ = false;
      sysop_attribute_ = true;
    }
    at += length;
    start = at;
  }
  Characters(cp437.substr(start));
}

void OutputWriter::Clear() {
  if (color_) {
    pending_ += "\x1b[2J\x1b[H";
  } else {
    pending_ += '\f';
  }
}

std::string OutputWriter::Take() { return std::exchange(pending_, std::string()); }

}  // namespace marvolen
