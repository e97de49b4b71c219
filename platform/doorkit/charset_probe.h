#pragma once
// Asking the caller's terminal which character set it shows. At the start of a line the door
// writes one character in UTF-8 ("ä", the two bytes C3 A4) and asks where the cursor is
// (ESC[6n). A UTF-8 terminal shows one character and answers column 2; a CP437 terminal shows
// two ("├ñ"), and so does a BBS that reads the door's bytes as CP437 and converts them for its
// caller, so both answer column 3 and get CP437, which is right for them. The probe's text is
// erased again at once. No answer within kProbeSeconds: CP437.
//
// The answer (ESC [ row ; column R) is taken out of the bytes that arrive; everything else is
// the caller's type-ahead and is handed back whole and in order. An answer that comes too late
// reaches the key decoder, which drops it as a terminal reply. Pure: the door library does the
// reading and writing and hands in the times.
#include <optional>
#include <string>
#include <string_view>

#include "platform/doorkit/charset_choice.h"

namespace marvolen {

inline constexpr double kProbeSeconds = 1.0;

enum class ProbeAnswer { kWaiting, kUtf8, kCp437, kNoAnswer };

class CharsetProbe {
 public:
  // A probe sent at `start` (seconds on a monotonic scale).
  explicit CharsetProbe(double start) : deadline_(start + kProbeSeconds) {}

  // What the door writes to ask, and to erase the question's trace.
  static constexpr std::string_view kRequest = "\r\xC3\xA4\x1b[6n";
  static constexpr std::string_view kErase = "\r\x1b[K";

  // Bytes from the line (telnet already removed). Returns the answer so far.
  ProbeAnswer Feed(std::string_view bytes);
  // kNoAnswer once `now` has reached the deadline without an answer.
  ProbeAnswer Check(double now);
  double deadline() const { return deadline_; }
  ProbeAnswer answer() const { return answer_; }
  // The column the terminal reported; 0 before an answer.
  int column() const { return column_; }
  // The bytes that were not the answer, in the order they came; a reply still incomplete when
  // the probe gave up is among them.
  std::string TakeTypeAhead();

 private:
  void Byte(char c);
  void NotAnAnswer();

  double deadline_;
  ProbeAnswer answer_ = ProbeAnswer::kWaiting;
  int column_ = 0;
  int number_ = 0;         // the digits of the column so far
  bool seen_row_ = false;  // the ';' has come
  std::string partial_;    // bytes that may still be the answer
  std::string type_ahead_;
};

// The caller's line as the start-up's question needs it; the real line and the scripted
// terminal of the tests each give one.
class ProbeLine {
 public:
  virtual ~ProbeLine() = default;
  virtual void Write(std::string_view bytes) = 0;
  // Waits up to `seconds` for bytes and appends them to `bytes`; false once the line has ended.
  virtual bool Read(double seconds, std::string& bytes) = 0;
  // Seconds on a monotonic scale.
  virtual double Now() = 0;
};

struct CharsetDecision {
  bool utf8 = false;
  std::string type_ahead;  // the caller's keys that came during the question, for the decoder
  std::optional<std::string> note;  // for the activity log
};

// The caller's character set at start-up. `choice` comes from ChooseCharset; `detect_asked` is
// true when the setting (or -C) said DETECT in so many words; `ansi` is the caller's colour mode.
// Asks over `line` when the choice is to ask and the caller has ANSI; a caller without ANSI is
// never asked (CP437), and that is noted only when DETECT was asked for.
CharsetDecision DecideCharset(CharsetChoice choice, bool detect_asked, bool ansi, ProbeLine& line);

}  // namespace marvolen
