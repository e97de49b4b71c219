/*
 * Puts the cursor question to the terminal and sorts the reply from the caller's keys.
 * DecideCharset writes the request, then alternates Check, which watches the deadline, with Feed,
 * which passes bytes one at a time to a small parser. Bytes that may still be the answer wait in
 * partial_; the moment they cannot be, they move to type_ahead_, so no key is lost or reordered.
 */
#include "platform/doorkit/charset_probe.h"

#include <algorithm>
#include <utility>

namespace marvolen {
namespace {

constexpr int kUtf8Column = 2;
constexpr std::size_t kLongestAnswer = 16;  // ESC [ row ; column R with generous numbers
constexpr int kLargestColumn = 10000;       // any more digits only say "not column 2"

}  // namespace

ProbeAnswer CharsetProbe::Feed(std::string_view bytes) {
  for (char c : bytes) {
    if (answer_ != ProbeAnswer::kWaiting) {
      type_ahead_.push_back(c);
    } else {
      Byte(c);
    }
  }
  return answer_;
}

void CharsetProbe::NotAnAnswer() {
  type_ahead_ += partial_;
  partial_.clear();
  number_ = 0;
  seen_row_ = false;
}

// Traced on ESC [ 24 ; 80 R: the row's digits are only held, ';' sets seen_row_, number_ goes 8,
// then 80, and R ends the answer as column 80, so CP437.
void CharsetProbe::Byte(char c) {
  bool digit = c >= '0' && c <= '9';
  if (partial_.empty()) {
    if (c == '\x1b') {
      partial_.push_back(c);
    } else {
      type_ahead_.push_back(c);
    }
    return;
  }
  bool fits = false;
  if (partial_.size() == 1) {
    fits = c == '[';
  } else if (digit) {
    fits = partial_.size() < kLongestAnswer;
    // Capped at each digit, so a long run of digits cannot overflow the int.
    if (fits && seen_row_) number_ = std::min(number_ * 10 + (c - '0'), kLargestColumn);
  } else if (c == ';') {
    fits = !seen_row_;  // an empty row number means row 1
    seen_row_ = true;
  } else if (c == 'R') {
    // At least one column digit is required: ESC [ 1 ; R is handed back as keys.
    fits = seen_row_ && partial_.back() != ';';
  }
  if (!fits) {
    NotAnAnswer();
    // The call goes one level deep at most, because NotAnAnswer has just emptied partial_ and Byte
    // returns early on that.
    Byte(c);  // it may begin an answer of its own (ESC) or be a key
    return;
  }
  partial_.push_back(c);
  if (c != 'R') return;
  column_ = number_;
  answer_ = column_ == kUtf8Column ? ProbeAnswer::kUtf8 : ProbeAnswer::kCp437;
  partial_.clear();
}

ProbeAnswer CharsetProbe::Check(double now) {
  if (answer_ == ProbeAnswer::kWaiting && now >= deadline_) {
    answer_ = ProbeAnswer::kNoAnswer;
    NotAnAnswer();
  }
  return answer_;
}

std::string CharsetProbe::TakeTypeAhead() {
  if (answer_ != ProbeAnswer::kWaiting) NotAnAnswer();
  return std::exchange(type_ahead_, std::string());
}

CharsetDecision DecideCharset(CharsetChoice choice, bool detect_asked, bool ansi, ProbeLine& line) {
  CharsetDecision decision;
  if (choice != CharsetChoice::kAskTerminal) {
    decision.utf8 = choice == CharsetChoice::kUtf8;
    return decision;
  }
  if (!ansi) {
    if (detect_asked) {
      decision.note = "Character set CP437: the caller has no ANSI, so the terminal was not asked";
    }
    return decision;
  }
  CharsetProbe probe(line.Now());
  line.Write(CharsetProbe::kRequest);
  while (probe.Check(line.Now()) == ProbeAnswer::kWaiting) {
    std::string bytes;
    // The wait shrinks to what is left until the deadline, so a caller who keeps typing cannot
    // prolong the question. The clamp keeps it from going negative.
    bool open = line.Read(std::max(0.0, probe.deadline() - line.Now()), bytes);
    probe.Feed(bytes);
    // An ended line is noticed by the first read after start-up, once the keys are used up.
    if (!open) break;
  }
  line.Write(CharsetProbe::kErase);
  decision.type_ahead = probe.TakeTypeAhead();
  std::string column = std::to_string(probe.column());
  switch (probe.answer()) {
    case ProbeAnswer::kUtf8:
      decision.utf8 = true;
      decision.note = "Character set UTF-8: the terminal put the cursor in column " + column +
                      " after one UTF-8 character";
      break;
    case ProbeAnswer::kCp437:
      decision.note = "Character set CP437: the terminal put the cursor in column " + column +
                      " after one UTF-8 character";
      break;
    case ProbeAnswer::kNoAnswer:
    // Still kWaiting here means the line ended before the answer or the deadline came.
    case ProbeAnswer::kWaiting:
      decision.note = "Character set CP437: the terminal did not say where its cursor was";
      break;
  }
  return decision;
}

}  // namespace marvolen
