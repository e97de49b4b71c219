#pragma once
// The one writer every byte to the caller passes through. It turns the door's CP437 text and
// colour numbers into bytes for the line and keeps them in a buffer that the line drains; it
// never touches a device, so it is tested byte by byte.
//   - Colour mode: TextColor 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white, all
//     bright (SGR 1); BackColor 1-7 as a background, 0 none. The attribute last sent is
//     remembered and a sequence goes out only when it really changes, as one short SGR. The
//     first one starts from a reset (ESC[0;1;3Xm) so the terminal's own state never leaks in.
//     A clear is ESC[2J ESC[H.
//   - Plain mode: not one escape byte; a clear is a form feed.
//   - Text: CP437 bytes as they are, or translated to UTF-8 when the caller's terminal wants it.
//     Control bytes in the text are dropped (a tab is a space), and 0xFF is sent as a space: a
//     BBS in front of the door may double it, and it is a blank in CP437 anyway.
#include <string>
#include <string_view>

namespace marvolen {

// The length of the ANSI control sequence at the start of `text`: ESC "[", parameter bytes
// (0x30-0x3F), intermediate bytes (0x20-0x2F) and one final byte (0x40-0x7E). 0 when `text` does
// not start with a whole one.
inline std::size_t CsiSequenceLength(std::string_view text) {
  if (text.size() < 3 || text[0] != '\x1b' || text[1] != '[') return 0;
  std::size_t at = 2;
  while (at < text.size() && text[at] >= 0x30 && text[at] <= 0x3F) ++at;
  while (at < text.size() && text[at] >= 0x20 && text[at] <= 0x2F) ++at;
  if (at < text.size() && text[at] >= 0x40 && text[at] <= 0x7E) return at + 1;
  return 0;
}

class OutputWriter {
 public:
  OutputWriter(bool color, bool utf8) : color_(color), utf8_(utf8) {}

  // Switching colour off ends with one reset (the last escape sequence of colour mode).
  void SetColor(bool color);
  bool color() const { return color_; }
  bool utf8() const { return utf8_; }

  // Text in `text_color` on `back_color`; an empty text sends nothing, not even a colour.
  void Text(std::string_view cp437, int text_color, int back_color);
  // Text the sysop wrote, which may hold control sequences of its own (CsiSequenceLength): in
  // colour mode each is sent as it is, and the colour it sets holds for the rest of the text and
  // for the sysop's next text, until the door's own next Text starts again from a reset; in plain
  // mode each is removed whole. The rest is shown as Text shows it.
  void TextWithSequences(std::string_view cp437, int text_color, int back_color);
  void LineEnd() { pending_ += "\r\n"; }
  void Clear();
  void Bell() { pending_ += '\a'; }
  // Cursor moves that are not text: "\r", "\b".
  void CarriageReturn() { pending_ += '\r'; }
  void Backspace() { pending_ += '\b'; }
  // Bytes for the terminal itself, sent as they are in either mode: the character-set probe.
  void Raw(std::string_view bytes) { pending_ += bytes; }

  // The bytes produced since the last Take.
  std::string Take();
  bool HasPending() const { return !pending_.empty(); }
  std::size_t pending_size() const { return pending_.size(); }

 private:
  void SetAttribute(int text_color, int back_color);
  // The bytes of `cp437` as Text sends them, with no colour.
  void Characters(std::string_view cp437);

  bool color_;
  bool utf8_;
  bool known_ = false;  // false until the first sequence: the terminal's attribute is unknown
  bool sysop_attribute_ = false;  // the sysop's own sequence set the attribute last
  int text_color_ = 0;
  int back_color_ = 0;
  std::string pending_;
};

}  // namespace marvolen
