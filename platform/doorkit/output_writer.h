#pragma once
// The one writer every byte to the caller passes through. It turns the door's CP437 text and
// colour numbers into bytes for the line and keeps them in a buffer that the line drains; it
// never touches a device, so it is tested byte by byte.
//   - Colour mode: TextColor 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white, all
//     bright (SGR 1); BackColor 1-7 as a background, 0 none. The attribute the terminal is in is
//     remembered and a sequence goes out only when a character drawn really needs another one,
//     in the shortest SGR that gets there. The first one starts from a reset (ESC[0;1;3Xm) so
//     the terminal's own state never leaks in. A clear is ESC[2J ESC[H.
//   - Plain mode: not one escape byte; a clear is a form feed.
//   - Text: CP437 bytes as they are, or translated to UTF-8 when the caller's terminal wants it.
//     Control bytes in the text are dropped (a tab is a space), and 0xFF is sent as a space: a
//     BBS in front of the door may double it, and it is a blank in CP437 anyway.
//
// Blanks that draw nothing are not sent. Since the last clear the writer knows the line the
// cursor is on (which of its 80 columns are still blank in the terminal's own background) as
// long as the cursor only moves by the door's text and line ends (a line scrolled in at the
// foot of the screen (24 lines unless the writer is told otherwise) is blank only when no
// background was in force); over such columns a run of blanks in no background is sent as a cursor
// move (ESC[nC, colour mode) where that is shorter, and dropped at a line end or a carriage return
// in either mode. Before the first clear, after a sysop's sequence that is not a colour, or past
// column 80, every blank is sent. A terminal narrower than 80 columns would wrap the door's lines
// anyway. In colour mode that knowledge is the grid's (Screen::line_known, Screen::BlankAt: the
// cells the terminal shows); plain mode keeps no grid, only a record of the cursor's line
// (PlainLine), and a switch of mode hands the line from the one to the other.
//
// The classic encoding (`OutputWriter::Encoding::kClassic`, the door's hidden --classic-encoding
// for tests and benchmarks) turns every one of these rules off and sends the bytes the door sent
// before them: every blank, a colour sequence at the start of each text that changes it, the
// whole erasing of a prompt, and the long reset at the switch to plain text. The end-to-end test
// of the pictures (tests/e2e/terminal_picture_test.cpp) compares the two on a terminal emulator.
//
// A screen drawn again (colour mode): the writer draws everything it sends into its Screen
// (screen.h), the grid of the caller's terminal: cells, cursor, attribute in force. At a clear made
// while that grid is certain, the screen it shows is kept aside and the clear and the new screen
// are held in the buffer as they would be sent (at a clear made after the grid became uncertain,
// a line end of the caller's reply that scrolled, everything since the buffer was last taken is
// held, and the screen the terminal showed then kept aside); when the buffer is taken (or the next
// clear, a switch of mode, raw bytes), and the grid the door drew is certain too (nothing scrolled,
// nothing unknown, see screen.h), the clear and the screen are replaced by the careful difference
// of the two grids (RedrawBytes) if that is fewer bytes. Either way the terminal ends with the same
// cells as a caller sees them, the same cursor and attribute in force, so everything after goes
// on as it would have. Only in the careful encoding, and only once the door asks for it
// (set_redraw_changes; the real door does, unless it runs with --classic-encoding).
#include <array>
#include <string>
#include <string_view>

#include "platform/doorkit/screen.h"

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
  static constexpr int kColumns = Screen::kColumns;
  // The screen's height the writer counts on unless it is told the caller's.
  static constexpr int kDefaultRows = 24;

  enum class Encoding { kCareful, kClassic };

  OutputWriter(bool color, bool utf8, Encoding encoding = Encoding::kCareful)
      : color_(color),
        utf8_(utf8),
        careful_(encoding == Encoding::kCareful),
        screen_(kDefaultRows) {}

  // Switching colour off ends with one reset (the last escape sequence of colour mode): ESC[m,
  // or ESC[0m in the classic encoding.
  void SetColor(bool color);
  bool color() const { return color_; }
  bool utf8() const { return utf8_; }
  // The caller's screen height (a drop file may say it); a line end on its last line scrolls.
  // Another height: nothing on the screen is counted on from here until the next clear.
  void set_rows(int rows);
  // On: a screen drawn again after a clear may go out as its changes (see above), in the careful
  // encoding only. Off, as a writer starts: every clear is sent and the screen after it drawn in
  // full.
  void set_redraw_changes(bool on);

  // Text in `text_color` on `back_color`; an empty text sends nothing, not even a colour.
  void Text(std::string_view cp437, int text_color, int back_color);
  // Text the sysop wrote, which may hold control sequences of its own (CsiSequenceLength): in
  // colour mode each is sent as it is, and the colour it sets holds for the rest of the text and
  // for the sysop's next text, until the door's own next Text starts again from a reset; in plain
  // mode each is removed whole. The rest is shown as Text shows it.
  void TextWithSequences(std::string_view cp437, int text_color, int back_color);
  void LineEnd();
  void Clear();
  void Bell();
  // Cursor moves that are not text: "\r", "\b". In plain mode (careful encoding) a carriage
  // return is not sent while nothing has been sent since the last one or since a line end (the
  // cursor is in the first column already), and one that a line end follows at once is taken
  // back: the line end's own return does the same.
  void CarriageReturn();
  void Backspace();
  // Blanks the first `columns` columns of the cursor's line as blanks in `text_color` on no
  // background draw them, and leaves the cursor at the line's start: the erasing of a prompt.
  // Sent as "\r", the blanks and "\r"; in the careful colour encoding as "\r" ESC[K when that
  // draws the same (the terminal's own background is in force and the rest of the line is
  // known to be blank in it: an erase to the line's end fills its cells with the background in
  // force).
  void EraseLine(std::size_t columns, int text_color);
  // Bytes for the terminal itself, sent as they are in either mode: the character-set probe.
  void Raw(std::string_view bytes);
  // The caller's screen may not be what was sent (the caller asked to see it again): the next
  // clear is sent.
  void ForgetPicture();

  // What is written between these two (the erasing of a prompt) is taken back by a Clear that
  // follows at once in colour mode: the clear wipes it anyway.
  void BeginErasable();
  void EndErasable();

  // The bytes produced since the last Take.
  std::string Take();
  bool HasPending() const { return !pending_.empty() || held_ > 0; }
  std::size_t pending_size() const { return pending_.size() + held_; }

 private:
  // Sends the shortest sequence that puts the terminal in bright `fg` on `bg`.
  void SetAttribute(int fg, int bg);
  // The door's background is in force before the terminal fills cells with it (a line end that
  // scrolls, a clear).
  void SetIntendedBackground();
  // The bytes of `cp437`; `door_colour`: in the door's (text_color, back_color), else in
  // whatever the sysop's sequences set.
  void Characters(std::string_view cp437, int text_color, int back_color, bool door_colour);
  void Glyph(unsigned char byte, bool sysop = false);
  // The cursor's column as the door's text leaves it, the blanks held back included.
  int Column() const;
  // A blank in no background at `column` of the cursor's line draws nothing (careful encoding).
  bool DrawsNothing(int column) const;
  // Sends the blanks held back: a cursor move or spaces, whichever is shorter.
  void ReleaseHeld();
  void DropHeld() { held_ = 0; }
  // A held screen is sent as its changes where that is correct and shorter. Screens are held
  // only where that can be used: in colour, in the careful encoding with redraws on.
  void SettlePicture();
  bool KeepsPicture() const { return color_ && careful_ && redraw_changes_; }
  // A new grid of `rows` lines that knows nothing but the attribute in force (and the cursor's
  // line, when it has as many lines as the old one).
  void NewScreen(int rows);

  bool color_;
  bool utf8_;
  bool careful_;                  // false: the classic encoding, every rule of the careful one off
  bool sysop_attribute_ = false;  // the sysop's own sequence set the attribute last
  int intended_fg_ = 7;           // the door's colour, as the last Text asked for it
  int intended_bg_ = 0;
  bool intended_set_ = false;  // the door has asked for a colour since colour mode began
  int rows_ = kDefaultRows;
  // Plain mode's record of the cursor's line since the last clear (colour mode reads its grid).
  struct PlainLine {
    bool known = false;
    bool cleared_blank = false;  // the clear left every line blank
    int row = 0;                 // counted from the clear, up to the foot of the screen
    int column = 0;
    std::array<bool, kColumns> blank{};  // the columns still blank
  };
  PlainLine plain_;
  int held_ = 0;  // blanks not sent yet, ending at Column()
  int held_fg_ = 7;
  // The erasable bytes: pending_ from erase_start_ to erase_end_, and the grid before them.
  bool erasable_ = false;
  std::size_t erase_start_ = 0;
  std::size_t erase_end_ = 0;
  Screen erase_screen_{0};
  // Plain mode: the size of pending_ just after its last carriage return or line end (nothing
  // sent since, the cursor is in the first column) and just after a carriage return alone.
  static constexpr std::size_t kNowhere = std::string::npos;
  std::size_t line_start_ = kNowhere;
  std::size_t bare_return_ = kNowhere;
  std::string pending_;
  // The caller's terminal as the bytes of pending_ leave it (colour mode; the attribute in force
  // is the writer's in every encoding). While holding_, the screen it showed at the clear that
  // starts at pending_[hold_start_] is kept in shown_.
  bool redraw_changes_ = false;
  Screen screen_;
  bool holding_ = false;
  std::size_t hold_start_ = 0;
  Screen shown_{0};
  // The terminal as the last Take left it, when certain (and nothing since that a redraw could
  // not send: a bell, raw bytes, a sequence of the sysop's, a switch of mode).
  Screen taken_{0};
  bool taken_certain_ = false;
};

}  // namespace marvolen
