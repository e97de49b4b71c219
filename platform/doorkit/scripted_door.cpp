/*
 * Plays a door's session in memory, with a prepared script for the caller's typing and a virtual
 * clock for time. The entries and timed keys are queued first; the door's reads then take the
 * entries in order, each after its delay, while output, input, pauses and clears are appended to
 * one list of events. Screen and Transcript build their texts from that list. The text of the
 * unfinished line is kept beside it, so that a timer's notice can break in and the line be shown
 * again. A call ends by a thrown DoorExit: the door's own exit, time running out, or a read past
 * the script's end.
 */
#include "platform/doorkit/scripted_door.h"

#include <array>
#include <cstdio>

#include "common/dates.h"
#include "platform/doorkit/charset_probe.h"
#include "platform/doorkit/library_settings.h"
#include "platform/doorkit/output_writer.h"

namespace marvolen {
namespace {

// The scripted terminal as the start-up's question sees the line; time is the virtual clock.
class TerminalLine final : public ProbeLine {
 public:
  TerminalLine(const ScriptedTerminal& terminal, VirtualClock& clock, std::string& written)
      : terminal_(terminal), clock_(clock), written_(written) {}

  // The search covers everything written so far, so a request split over two writes is still
  // found. Only the first request gets an answer, since answered_ is never reset.
  void Write(std::string_view bytes) override {
    written_ += bytes;
    std::size_t asked = written_.rfind("\x1b[6n");
    if (asked == std::string::npos || answered_ || terminal_.shows == Shows::kSilent) return;
    // The cursor's column after what the line shows since its CR: UTF-8 counts characters,
    // CP437 bytes.
    std::size_t line = written_.rfind('\r', asked);
    // Example: after the CR come the two bytes C3 A9. A UTF-8 terminal skips A9 as a continuation,
    // counts one column and answers column 2; a CP437 terminal counts both and answers column 3.
    int columns = 0;
    for (std::size_t i = line == std::string::npos ? 0 : line + 1; i < asked; ++i) {
      bool continuation = (static_cast<unsigned char>(written_[i]) & 0xC0) == 0x80;
      if (terminal_.shows == Shows::kCp437 || !continuation) ++columns;
    }
    answer_ = "\x1b[1;" + std::to_string(columns + 1) + "R";
    // The answer is only scheduled here; Read hands it over once the clock can reach this time.
    answer_at_ = clock_.elapsed() + terminal_.answer_after;
    answered_ = true;
  }
  // Keys typed beforehand come out on the first call and cost no time. After that a call gives the
  // answer if it falls due within the wait, or lets the whole wait pass and adds nothing. The
  // result is true in each case, so an empty read means silence.
  bool Read(double seconds, std::string& bytes) override {
    if (!typed_before_) {
      typed_before_ = true;
      bytes += terminal_.keys_before;
      if (!bytes.empty()) return true;
    }
    // The clock moves only as far as the answer: at 0.1 s, with the answer due at 0.3 and a wait
    // of 0.5, it advances by 0.2 and not by 0.5.
    if (!answer_.empty() && answer_at_ <= clock_.elapsed() + seconds) {
      clock_.Advance(answer_at_ - clock_.elapsed());
      bytes += answer_ + terminal_.keys_after;
      answer_.clear();
      return true;
    }
    clock_.Advance(seconds);
    return true;
  }
  double Now() override { return clock_.elapsed(); }

 private:
  using Shows = ScriptedTerminal::Shows;
  const ScriptedTerminal& terminal_;
  VirtualClock& clock_;
  std::string& written_;
  bool typed_before_ = false;
  bool answered_ = false;
  std::string answer_;
  double answer_at_ = 0;
};

}  // namespace

namespace {

// A call without a time limit of its own: far beyond any test.
constexpr int kNoTimeLimit = 100000;

}  // namespace

ScriptedDoor::ScriptedDoor(SessionState& session, VirtualClock& clock, ScriptedCaller caller)
    : DoorLibrary(session), clock_(clock), caller_(std::move(caller)) {
  // Without either limit there is no timer, and Await just moves the clock. A caller with only an
  // idle limit still needs a time limit for the timer, hence kNoTimeLimit.
  if (caller_.TimeLimitMinutes > 0 || caller_.IdleMinutes > 0) {
    timer_.emplace(clock_.elapsed(),
                   caller_.TimeLimitMinutes > 0 ? caller_.TimeLimitMinutes : kNoTimeLimit,
                   caller_.IdleMinutes);
    if (caller_.TimeLimitMinutes > 0) caller_.MinutesLeft = caller_.TimeLimitMinutes;
  }
}

ScriptedDoor& ScriptedDoor::Type(std::string entry) { return TypeAfter(0, std::move(entry)); }

ScriptedDoor& ScriptedDoor::Type(std::initializer_list<std::string> entries) {
  for (const std::string& entry : entries) Type(entry);
  return *this;
}

// script_ and delays_ run in parallel: NextEntry uses one index for both, so an entry must always
// be pushed together with its delay.
ScriptedDoor& ScriptedDoor::TypeAfter(double seconds, std::string entry) {
  script_.push_back(std::move(entry));
  delays_.push_back(seconds);
  return *this;
}

// An open line is ended first, so that the notice stands on a line of its own. With `redraw` the
// open text is shown again after it and open_line_ is kept, ready for a further notice; a kText
// event is added even when that text is empty.
void ScriptedDoor::ShowNotice(const TimerNotice& notice, bool redraw) {
  if (!open_line_.empty()) events_.push_back(ScriptEvent{EventKind::kLine, ""});
  ScriptEvent line{EventKind::kLine, notice.text};
  line.color = state.TextColor;
  line.alert = 1;  // the real library rings the bell before it
  events_.push_back(std::move(line));
  if (!redraw) {
    open_line_.clear();
    return;
  }
  ScriptEvent again{EventKind::kText, open_line_};
  again.color = state.TextColor;
  events_.push_back(std::move(again));
}

// Steps the clock from deadline to deadline until the entry arrives. Example: a wait of 90 s with
// a deadline after 60 stops at 60, shows the notice, finds no other deadline within the wait and
// advances the remaining 30. A deadline exactly at the arrival is still handled before the key.
void ScriptedDoor::Await(double seconds) {
  if (!timer_) {
    clock_.Advance(seconds);
    return;
  }
  timer_->WaitBegins(clock_.elapsed());
  const double arrival = clock_.elapsed() + seconds;
  for (;;) {
    double due = timer_->NextDeadline();
    if (due > arrival) break;
    if (due > clock_.elapsed()) clock_.Advance(due - clock_.elapsed());
    TimerEvent event = timer_->Check(clock_.elapsed());
    // Going on here could ask for the same deadline for ever.
    if (event == TimerEvent::kNone) break;
    int left = timer_->MinutesLeft(clock_.elapsed());
    TimerNotice notice = NoticeOf(event, left, timer_->idle_minutes());
    // The throw leaves before KeyPressed and before NextEntry moves its index, so the awaited
    // entry is never taken.
    if (notice.ends_call) {
      ShowNotice(notice, false);
      throw DoorExit{kExitTimeUp, notice.log_line};
    }
    // The open line is rewritten before ShowNotice repeats it, so the repeated text carries the
    // new number of minutes.
    if (event == TimerEvent::kTimeWarning) {
      state.MinutesLeft = left;
      open_line_ = WithMinutesLeft(open_line_, left);
    }
    ShowNotice(notice, true);
  }
  if (arrival > clock_.elapsed()) clock_.Advance(arrival - clock_.elapsed());
  timer_->KeyPressed(clock_.elapsed());
}

// The time counts from the clock's zero, not from this call, because PollKey compares it with the
// elapsed time.
ScriptedDoor& ScriptedDoor::KeysAt(double after_seconds, std::string keys) {
  timed_keys_.push_back({after_seconds, std::move(keys)});
  return *this;
}

// Must come before DoorInit, which asks the charset question only when a terminal has been set.
ScriptedDoor& ScriptedDoor::OnTerminal(ScriptedTerminal terminal, std::string drop_charset) {
  terminal_ = std::move(terminal);
  drop_charset_ = std::move(drop_charset);
  return *this;
}

Status ScriptedDoor::DoorInit(ConfigReader& config, DoorConfig& door_config) {
  Status read = ReadLibraryEntries(config, door_config);
  if (!read) return read;
  state.CallerFirstName = caller_.FirstName;
  state.CallerLastName = caller_.LastName;
  state.LogPrefix = caller_.LogPrefix;
  state.NodeNumber = caller_.NodeNumber;
  state.MinutesLeft = caller_.MinutesLeft;
  state.ColorMode = caller_.ColorMode;
  state.BbsName = door_config.BbsName;
  state.SysopFirstName = door_config.SysopFirstName;
  state.SysopLastName = door_config.SysopLastName;
  if (terminal_) {
    Charset setting = ParseLibrarySettings(door_config.LibSetting5).charset;
    TerminalLine line(*terminal_, clock_, terminal_bytes_);
    // The colour mode has to be in `state` by now, as the decision takes it. Time spent waiting
    // for the answer passes on the session's own clock.
    CharsetDecision charset =
        DecideCharset(ChooseCharset(setting, drop_charset_, false, ConsoleLocale{}),
                      setting == Charset::kDetect, state.ColorMode == 1, line);
    if (charset.note) state.LibraryNotes.push_back(*charset.note);
    utf8_ = charset.utf8;
    type_ahead_ = charset.type_ahead;
  }
  state.LibraryActive = 1;
  return Status::Ok();
}

// Turns the output fields of `state` into one event. The text and the flags serve for one call and
// are reset at the end; the colours stay in force for the next.
void ScriptedDoor::Show(EventKind kind) {
  // With only an idle limit the timer counts down from kNoTimeLimit, and that figure must not
  // reach the door.
  if (timer_ && caller_.TimeLimitMinutes > 0) {
    state.MinutesLeft = timer_->MinutesLeft(clock_.elapsed());
  }
  ScriptEvent event{kind, state.OutText};
  event.color = state.TextColor;
  event.back = state.BackColor;
  event.alert = state.AlertFlag;
  event.heading = state.HeadingFlag;
  event.entry_error = state.EntryErrorFlag;
  event.menu_hint = state.MenuHint;
  event.ansi_text = state.AnsiTextFlag;
  if (kind == EventKind::kLine) {
    open_line_.clear();
  } else {
    open_line_ += state.OutText;
  }
  events_.push_back(std::move(event));
  state.OutText.clear();
  state.AlertFlag = 0;
  state.HeadingFlag = 0;
  state.EntryErrorFlag = 0;
  state.MenuHint = 0;
  state.AnsiTextFlag = 0;
}

void ScriptedDoor::ShowLine() { Show(EventKind::kLine); }
void ScriptedDoor::ShowText() { Show(EventKind::kText); }
void ScriptedDoor::ShowPrompt() { Show(EventKind::kPrompt); }

// Null once the script is used up. The wait may end the call by throwing, so the index moves only
// after it.
const std::string* ScriptedDoor::NextEntry() {
  if (next_ >= script_.size()) return nullptr;
  Await(delays_[next_]);
  return &script_[next_++];
}

// Always throws, which is why the callers may use the entry after their null check without
// returning.
void ScriptedDoor::Dropped() {
  events_.push_back(ScriptEvent{EventKind::kHangUp, "dropped"});
  throw DoorExit{kExitDropped, caller_.LogsHangUp ? "Caller hung up (the line closed)" : ""};
}

void ScriptedDoor::ReadLine(std::size_t max_length) {
  const std::string* entry = NextEntry();
  if (entry == nullptr) Dropped();
  // The rest of a longer entry is lost: with a limit of 3, "HELLO" gives "HEL" and the next read
  // takes the next entry.
  state.Reply = entry->substr(0, max_length);
  open_line_.clear();  // the reply ends the line
  ScriptEvent event{EventKind::kRead, state.Reply};
  event.color = state.TextColor;
  events_.push_back(std::move(event));
  state.InputMode = 1;
  state.AlertFlag = 0;
}

// Uses up a whole entry for one key: "no" gives "N", and an empty entry gives an empty reply.
void ScriptedDoor::MorePrompt() {
  const std::string* entry = NextEntry();
  if (entry == nullptr) Dropped();
  state.Reply = entry->empty() ? "" : std::string(1, *entry->begin());
  UpperCase(state.Reply);
  events_.push_back(ScriptEvent{EventKind::kMore, state.Reply});
}

// The entry's content is ignored; it only supplies the keypress and its delay.
void ScriptedDoor::WaitKey() {
  if (NextEntry() == nullptr) Dropped();
  events_.push_back(ScriptEvent{EventKind::kWaitKey, ""});
}

void ScriptedDoor::PollKey() {
  std::string keys;
  for (TimedKeys& timed : timed_keys_) {
    // The small margin absorbs rounding: ten steps of 0.1 add up to just under 1, and keys set for
    // 1 s should still be there. Emptied keys mark an item as delivered.
    if (!timed.keys.empty() && timed.at <= clock_.elapsed() + 1e-9) {
      keys += timed.keys;
      timed.keys.clear();
    }
  }
  state.KeyText = keys;
  events_.push_back(ScriptEvent{EventKind::kPoll, keys});
}

void ScriptedDoor::Pause() {
  ScriptEvent event{EventKind::kPause, ""};
  event.seconds = state.PauseSeconds;
  events_.push_back(std::move(event));
  // The clock moves without Await, so no notice appears during a pause; the limits are next
  // checked when an entry is awaited.
  clock_.Advance(state.PauseSeconds);
}

void ScriptedDoor::GetTime() { state.TimeText = FormatTime(clock_.Now().time); }

void ScriptedDoor::ClearScreen() {
  open_line_.clear();
  events_.push_back(ScriptEvent{EventKind::kClear, ""});
}

// Only records the event and returns, unlike Dropped. The empty text lets Transcript tell the two
// apart.
void ScriptedDoor::HangUp() { events_.push_back(ScriptEvent{EventKind::kHangUp, ""}); }

void ScriptedDoor::ExitDoor() {
  int status = state.RetryCount == -1 ? kExitFatal : kExitNormal;
  ScriptEvent event{EventKind::kExit, ""};
  // The event's `seconds` carries the exit status here, and Transcript prints it from there.
  event.seconds = status;
  events_.push_back(std::move(event));
  throw DoorExit{status};
}

std::size_t ScriptedDoor::Count(EventKind kind) const {
  std::size_t count = 0;
  for (const ScriptEvent& event : events_) count += event.kind == kind ? 1 : 0;
  return count;
}

double ScriptedDoor::PausedSeconds() const {
  double total = 0;
  for (const ScriptEvent& event : events_) {
    if (event.kind == EventKind::kPause) total += event.seconds;
  }
  return total;
}

namespace {

// The text of a shown event as the caller reads it: the control sequences of a sysop's text
// (AnsiTextFlag) change colours or the cursor and are not text, and an escape that starts none
// is dropped.
std::string Seen(const ScriptEvent& event) {
  if (event.ansi_text == 0) return event.text;
  std::string seen;
  for (std::size_t at = 0; at < event.text.size();) {
    std::size_t length = CsiSequenceLength(std::string_view(event.text).substr(at));
    if (length == 0 && event.text[at] != '\x1b') seen += event.text[at];
    at += length == 0 ? 1 : length;
  }
  return seen;
}

}  // namespace

// Pauses, polls, key waits and exits leave no trace here. A clear adds a form feed and keeps the
// text before it, so the result holds all screens in turn.
std::string ScriptedDoor::Screen() const {
  std::string screen;
  for (const ScriptEvent& event : events_) {
    switch (event.kind) {
      case EventKind::kText:
      case EventKind::kPrompt: screen += Seen(event); break;
      case EventKind::kLine: screen += Seen(event) + "\n"; break;
      case EventKind::kRead: screen += event.text + "\n"; break;
      case EventKind::kClear: screen += "\f"; break;
      default: break;
    }
  }
  return screen;
}

namespace {

// A colour's marker in a transcript: its name ("cyan"), or its number when it has none; a
// background of none is "none".
std::string ColorName(int color) {
  static constexpr std::array<const char*, 8> kNames{"0",    "red",     "green", "yellow",
                                                     "blue", "magenta", "cyan",  "white"};
  // Names are found by position, so the colour constants must keep these numbers.
  static_assert(kRed == 1 && kWhite == 7);
  if (color >= 0 && color < static_cast<int>(kNames.size())) return kNames[color];
  return std::to_string(color);
}
std::string BackColorName(int color) { return color == kNoBackColor ? "none" : ColorName(color); }

std::string SecondsText(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", seconds);
  return text;
}

}  // namespace

std::string ScriptedDoor::Transcript() const {
  std::string out;
  // No colour name stands for -1, so the first text in a real colour gets its marker. The
  // background starts at 0 and is marked only once it differs.
  int color = -1;
  int back = 0;
  for (const ScriptEvent& event : events_) {
    bool shown = event.kind == EventKind::kText || event.kind == EventKind::kLine ||
                 event.kind == EventKind::kPrompt;
    if (shown) {
      if (event.alert) out += "<alert>";
      if (event.heading) out += "<heading>";
      if (event.entry_error) out += "<entry-error>";
      if (event.menu_hint) out += "<menu>";
      if (event.ansi_text) out += "<ansi>";
      if (event.back != back) {
        out += "{back " + BackColorName(event.back) + "}";
        back = event.back;
      }
      // An empty text shows no colour, so it neither writes a marker nor changes the remembered
      // one: cyan text, an empty red line and cyan text again give a single {cyan}.
      if (!event.text.empty() && event.color != color) {
        out += "{" + ColorName(event.color) + "}";
        color = event.color;
      }
    }
    switch (event.kind) {
      case EventKind::kText:
      case EventKind::kPrompt: out += Seen(event); break;
      case EventKind::kLine: out += Seen(event) + "\n"; break;
      case EventKind::kRead: out += event.text + "\n"; break;
      case EventKind::kMore: out += "<more:" + event.text + ">"; break;
      case EventKind::kWaitKey: out += "<key>"; break;
      case EventKind::kPoll: out += "<poll:" + event.text + ">"; break;
      case EventKind::kPause: out += "<pause " + SecondsText(event.seconds) + ">"; break;
      case EventKind::kClear: out += "<cls>\n"; break;
      case EventKind::kHangUp: out += event.text.empty() ? "<hangup>" : "<dropped>"; break;
      case EventKind::kExit: out += "<exit " + SecondsText(event.seconds) + ">"; break;
    }
  }
  return out;
}

}  // namespace marvolen
