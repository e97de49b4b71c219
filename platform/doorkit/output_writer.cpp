#include "platform/doorkit/output_writer.h"

#include <algorithm>
#include <utility>

#include "platform/doorkit/cp437.h"

namespace marvolen {
namespace {

using Attribute = Screen::Attribute;

int ForegroundOf(int text_color) { return text_color >= 1 && text_color <= 7 ? text_color : 7; }
int BackgroundOf(int back_color) { return back_color >= 1 && back_color <= 7 ? back_color : 0; }

std::string BackgroundParameter(int bg) {
  return bg == 0 ? std::string("49") : "4" + std::to_string(bg);
}

}  // namespace

void OutputWriter::SetColor(bool color) {
  if (color == color_) return;
  ReleaseHeld();
  erasable_ = false;  // the erase was sent in the other mode, and the grid before it is not kept
  if (color_) SettlePicture();
  if (!careful_) {
    if (color_ && screen_.attribute_known()) pending_ += "\x1b[0m";
    screen_.ForgetAttribute();
  } else if (color_ && screen_.attribute_known()) {
    pending_ += "\x1b[m";               // the same reset as ESC[0m, one byte shorter
    screen_.SetAttribute(Attribute{});  // the terminal's own colours, known from here on
  }
  // The attribute the reset leaves holds all through plain mode, which sends no sequence. The
  // cells are another matter: plain mode keeps no grid, and back in colour it is certain again
  // from a clear. The cursor's line goes on being followed from one mode to the other.
  if (color_) {
    plain_ = PlainLine{};
    plain_.known = careful_ && screen_.line_known();
    plain_.cleared_blank = screen_.cleared_blank();
    plain_.row = screen_.row();
    plain_.column = screen_.column();
    for (int c = 0; c < kColumns; ++c) {
      plain_.blank[static_cast<std::size_t>(c)] = screen_.BlankAt(c);
    }
  }
  color_ = color;
  intended_set_ = false;
  screen_.LoseCursor();
  if (color_ && plain_.known) {
    screen_.FollowLine(plain_.row, plain_.column, plain_.blank, plain_.cleared_blank);
  }
  taken_certain_ = false;
}

void OutputWriter::NewScreen(int rows) {
  Screen screen(rows);
  if (screen_.attribute_known()) screen.SetAttribute(screen_.attribute());
  // The cursor stays where it is (blanks held back go on from there); of the same height, the
  // cursor's line is still what it was, else it is not followed.
  if (careful_ && screen_.line_known()) {
    const bool same = rows == screen_.rows();
    std::array<bool, kColumns> blank{};
    for (int c = 0; c < kColumns && same; ++c) {
      blank[static_cast<std::size_t>(c)] = screen_.BlankAt(c);
    }
    screen.FollowLine(screen_.row(), screen_.column(), blank, same && screen_.cleared_blank());
    if (!same) screen.LoseCursor();
  }
  screen_ = std::move(screen);
  erasable_ = false;  // the grid before the erase was another one
  holding_ = false;
  taken_certain_ = false;
}

void OutputWriter::set_rows(int rows) {
  if (rows <= 0) rows = kDefaultRows;
  // The lines counted since the clear are not counted to another foot of the screen: nothing is
  // counted on until the next clear.
  if (rows != rows_) plain_.known = false;
  rows_ = rows;
  NewScreen(rows_);
}

void OutputWriter::set_redraw_changes(bool on) {
  if (on == redraw_changes_) return;
  // Turned on, the grid starts again from nothing known.
  redraw_changes_ = on;
  NewScreen(rows_);
}

void OutputWriter::SetAttribute(int fg, int bg) {
  // Asked for on every character drawn: most of the time the terminal is already there.
  const bool known = screen_.attribute_known();
  const Attribute& terminal = screen_.attribute();
  if (known && terminal.bold && terminal.fg == fg && terminal.bg == bg) return;
  std::string reset = "0;1;3" + std::to_string(fg);
  if (bg != 0) reset += ";4" + std::to_string(bg);
  std::string params = reset;
  if (known) {
    std::string change;
    auto add = [&change](const std::string& parameter) {
      if (!change.empty()) change += ';';
      change += parameter;
    };
    if (!terminal.bold) add("1");
    if (terminal.fg != fg) add("3" + std::to_string(fg));
    if (terminal.bg != bg) add(BackgroundParameter(bg));
    if (change.empty()) return;
    if (change.size() <= reset.size()) params = change;
  }
  pending_ += "\x1b[" + params + "m";
  screen_.SetAttribute(Attribute{true, static_cast<int8_t>(fg), static_cast<int8_t>(bg)});
}

void OutputWriter::SetIntendedBackground() {
  if (!careful_ || !color_ || !intended_set_ || sysop_attribute_) return;
  if (!screen_.attribute_known()) {
    SetAttribute(intended_fg_, intended_bg_);
  } else if (screen_.attribute().bg != intended_bg_) {
    pending_ += "\x1b[" + BackgroundParameter(intended_bg_) + "m";
    Attribute changed = screen_.attribute();
    changed.bg = static_cast<int8_t>(intended_bg_);
    screen_.SetAttribute(changed);
  }
}

void OutputWriter::Text(std::string_view cp437, int text_color, int back_color) {
  if (cp437.empty()) return;
  if (color_) {
    intended_fg_ = ForegroundOf(text_color);
    intended_bg_ = BackgroundOf(back_color);
    intended_set_ = true;
    // The classic encoding puts the colour at the start of every text, drawn or not.
    if (!careful_) SetAttribute(intended_fg_, intended_bg_);
  }
  sysop_attribute_ = false;
  Characters(cp437, intended_fg_, intended_bg_, true);
}

void OutputWriter::Characters(std::string_view cp437, int fg, int bg, bool door_colour) {
  for (char c : cp437) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte == '\t' || byte == 0xFF) byte = ' ';
    if (byte < 32 || byte == 127) continue;
    bool blank = door_colour && byte == ' ' && (!color_ || bg == 0);
    if (blank && DrawsNothing(Column())) {
      if (held_ == 0) held_fg_ = fg;
      ++held_;
      if (!color_) ++plain_.column;
      continue;
    }
    ReleaseHeld();
    if (door_colour && color_) SetAttribute(fg, bg);
    Glyph(byte, !door_colour);
    if (color_) continue;  // the grid follows the line
    if (plain_.column >= kColumns) {
      plain_.known =
          false;  // the line wraps here: where the cursor goes is the terminal's business
    } else {
      plain_.blank[static_cast<std::size_t>(plain_.column)] = blank;
      ++plain_.column;
    }
  }
}

int OutputWriter::Column() const { return color_ ? screen_.column() + held_ : plain_.column; }

bool OutputWriter::DrawsNothing(int column) const {
  if (!careful_ || column >= kColumns) return false;
  if (color_) return screen_.line_known() && screen_.BlankAt(column);
  return plain_.known && plain_.blank[static_cast<std::size_t>(column)];
}

void OutputWriter::Glyph(unsigned char byte, bool sysop) {
  if (color_) screen_.Put(byte, sysop);
  if (utf8_ && byte >= 128) {
    AppendUtf8(Cp437ToUnicode(byte), pending_);
  } else {
    pending_.push_back(static_cast<char>(byte));
  }
}

void OutputWriter::ReleaseHeld() {
  if (held_ == 0) return;
  // A move stops at the last column where blanks would have left the cursor past it.
  const bool move_fits = color_ && Column() < kColumns;
  int count = std::exchange(held_, 0);
  if (move_fits) {
    std::string move = "\x1b[" + (count > 1 ? std::to_string(count) : std::string()) + "C";
    std::size_t colour_cost = 0;
    if (!screen_.attribute_known() || screen_.attribute().bg != 0) colour_cost = 3;  // ESC[49m
    if (move.size() < static_cast<std::size_t>(count) + colour_cost) {
      pending_ += move;
      screen_.Forward(count);
      return;
    }
  }
  if (color_) SetAttribute(held_fg_, 0);
  for (int blank = 0; blank < count; ++blank) Glyph(' ');
}

void OutputWriter::TextWithSequences(std::string_view cp437, int text_color, int back_color) {
  if (cp437.empty()) return;
  // The door's colour, unless the sysop's own sequences set the colour last: then it goes on
  // from one line of the sysop's text to the next, as the sysop drew it.
  if (color_ && !sysop_attribute_) {
    intended_fg_ = ForegroundOf(text_color);
    intended_bg_ = BackgroundOf(back_color);
    intended_set_ = true;
    ReleaseHeld();
    SetAttribute(intended_fg_, intended_bg_);
  }
  std::size_t start = 0;  // of the text not written yet
  for (std::size_t at = 0; at < cp437.size();) {
    std::size_t length = CsiSequenceLength(cp437.substr(at));
    if (length == 0) {
      ++at;
      continue;
    }
    Characters(cp437.substr(start, at - start), 0, 0, false);
    if (color_) {
      ReleaseHeld();
      pending_.append(cp437.substr(at, length));
      screen_.ForgetAttribute();
      taken_certain_ = false;  // the sysop's sequence is sent as it is
      sysop_attribute_ = true;
      if (cp437[at + length - 1] != 'm') screen_.LoseCursor();  // it may move the cursor
    }
    at += length;
    start = at;
  }
  Characters(cp437.substr(start), 0, 0, false);
}

void OutputWriter::LineEnd() {
  DropHeld();  // over blank columns up to the line's end: they draw nothing
  if (careful_ && !color_ && bare_return_ == pending_.size()) pending_.pop_back();
  // A line end at the foot of the screen scrolls in a line of the background in force.
  SetIntendedBackground();
  pending_ += "\r\n";
  if (color_) {
    screen_.CarriageReturn();
    screen_.LineFeed();
  }
  line_start_ = pending_.size();
  if (color_) return;  // the grid follows the line
  // Above the foot of the screen the next line is one the clear filled; in plain text so is a
  // line scrolled in.
  if (plain_.row + 1 < rows_) ++plain_.row;
  plain_.column = 0;
  plain_.blank.fill(plain_.known && plain_.cleared_blank);
}

void OutputWriter::Clear() {
  DropHeld();
  if (careful_ && color_ && erasable_ && pending_.size() == erase_end_) {
    pending_.resize(erase_start_);
    screen_ = erase_screen_;
  }
  erasable_ = false;
  if (color_) {
    SettlePicture();
    // The clear and the screen after it are held until the buffer is taken: they may go out as
    // the changes alone.
    if (KeepsPicture() && screen_.certain()) {
      holding_ = true;
      hold_start_ = pending_.size();
      shown_ = screen_;
    } else if (KeepsPicture() && taken_certain_) {
      // Uncertain since the buffer was last taken (a line end of the reply just typed scrolled,
      // say): everything since then may go out as the changes from what the terminal showed.
      holding_ = true;
      hold_start_ = 0;
      shown_ = taken_;
    }
  }
  SetIntendedBackground();  // the clear fills the screen with it
  if (color_) {
    pending_ += "\x1b[2J\x1b[H";
    screen_.Clear();
  } else {
    pending_ += '\f';
    plain_ = PlainLine{};
    plain_.known = careful_;  // the classic encoding never counts on what the screen holds
    plain_.cleared_blank = true;
    plain_.blank.fill(true);
  }
}

void OutputWriter::Bell() {
  pending_ += '\a';
  taken_certain_ = false;  // a redraw of the changes must not leave it out
}

void OutputWriter::CarriageReturn() {
  DropHeld();
  plain_.column = 0;
  if (careful_ && !color_ && line_start_ == pending_.size()) return;
  pending_ += '\r';
  if (color_) screen_.CarriageReturn();
  line_start_ = bare_return_ = pending_.size();
}

void OutputWriter::EraseLine(std::size_t columns, int text_color) {
  bool rest_blank = true;
  for (int c = static_cast<int>(std::min<std::size_t>(columns, kColumns)); c < kColumns; ++c) {
    rest_blank = rest_blank && screen_.BlankAt(c);
  }
  if (careful_ && color_ && screen_.line_known() && columns < kColumns && rest_blank &&
      screen_.attribute_known() && screen_.attribute().bg == 0) {
    DropHeld();
    // The door's colour as the blanks' Text would have asked for it.
    intended_fg_ = ForegroundOf(text_color);
    intended_bg_ = 0;
    intended_set_ = true;
    sysop_attribute_ = false;
    pending_ += "\r\x1b[K";
    screen_.CarriageReturn();
    screen_.EraseToLineEnd();
    return;
  }
  CarriageReturn();
  Text(std::string(columns, ' '), text_color, 0);
  CarriageReturn();
}

void OutputWriter::Backspace() {
  ReleaseHeld();
  pending_ += '\b';
  if (color_) {
    screen_.Backspace();
    return;
  }
  if (plain_.column >= kColumns) plain_.known = false;
  if (plain_.column > 0) --plain_.column;
}

void OutputWriter::Raw(std::string_view bytes) {
  ReleaseHeld();
  if (color_) SettlePicture();
  pending_ += bytes;
  plain_.known = false;
  screen_.LoseCursor();
  taken_certain_ = false;  // what they do to the terminal is not the grid's business
}

void OutputWriter::BeginErasable() {
  ReleaseHeld();
  erase_start_ = pending_.size();
  if (careful_ && color_) erase_screen_ = screen_;
}

void OutputWriter::EndErasable() {
  ReleaseHeld();
  erase_end_ = pending_.size();
  erasable_ = true;
}

void OutputWriter::SettlePicture() {
  erasable_ = false;  // the bytes held are the ones sent: no erase is taken back from here
  if (!holding_) return;
  holding_ = false;
  const std::size_t held = pending_.size() - hold_start_;
  std::optional<std::string> changes = RedrawBytes(shown_, screen_, utf8_, held);
  if (changes && changes->size() < held) {
    pending_.replace(hold_start_, std::string::npos, *changes);
  }
}

void OutputWriter::ForgetPicture() {
  ReleaseHeld();
  if (color_) SettlePicture();
  screen_.Lose();
  taken_certain_ = false;
}

std::string OutputWriter::Take() {
  ReleaseHeld();
  erasable_ = false;
  if (color_) SettlePicture();
  taken_certain_ = KeepsPicture() && screen_.certain();
  if (taken_certain_) taken_ = screen_;
  // What is sent cannot be taken back; the cursor is where it was.
  line_start_ = line_start_ == pending_.size() ? 0 : kNowhere;
  bare_return_ = kNowhere;
  return std::exchange(pending_, std::string());
}

}  // namespace marvolen
