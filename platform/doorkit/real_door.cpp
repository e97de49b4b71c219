#include "platform/doorkit/real_door.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "common/dates.h"

namespace marvolen {
namespace {

constexpr int kHighlightColor = kWhite;  // bracketed menu letters
constexpr int kMenuHighlight = 15;
constexpr const char* kMoreText = "More (Y/n)? ";
constexpr const char* kWaitKeyText = "Press any key . . . ";
constexpr double kLastBytesSeconds = 2.0;
// On standard I/O the door waits at most this long, before it exits, for its last screen to be
// taken (CallerLine::Linger).
constexpr double kLingerSeconds = 1.0;
// Output waits in the writer until the door next waits for the caller (a key, a pause, the end),
// so a whole screen goes out in one write; a screen longer than this goes out in pieces of it.
constexpr std::size_t kFlushBytes = 16384;

}  // namespace

RealDoor::RealDoor(DoorKitOptions options, SessionState& session, Clock& clock,
                   std::ostream& console)
    : DoorLibrary(session), options_(std::move(options)), clock_(clock), console_(console) {}

RealDoor::~RealDoor() {
  if (!line_ || hung_up_) return;
  writer_.SetColor(false);  // leaves the caller's terminal in its plain colours
  std::string bytes = writer_.Take();
  // The last bytes of a call that is over: worth a short wait, never the stall limit.
  if (!bytes.empty()) {
    line_->Write(bytes, {kLastBytesSeconds, kLastBytesSeconds, kLastBytesSeconds});
  }
  line_->Linger(kLingerSeconds);
}

double RealDoor::Now() const {
  using std::chrono::steady_clock;
  return std::chrono::duration<double>(steady_clock::now().time_since_epoch()).count();
}

void RealDoor::Dropped(std::string log_line) {
  if (log_line.empty()) {
    log_line = line_ && line_->HangUpSignalled() ? "Caller hung up (the BBS sent a hang-up signal)"
                                                 : "Caller hung up (the line closed)";
  }
  hung_up_ = true;
  state.LibraryActive = 0;
  throw DoorExit{kExitDropped, std::move(log_line)};
}

// Everything the writer holds goes to the line here, and nowhere else. The line waits for a
// caller who is slow to take it, but not for ever: one who takes nothing for a minute, who has
// not taken the whole screen within its time (ScreenSeconds: a minute and its bytes at 300 bit/s),
// or whose time runs out while the door waits to send, has as good as hung up. The call then
// ends as a dropped line, with the reason for the log, and the unwinding releases every lock.
void RealDoor::Flush() {
  if (!line_ || hung_up_) {
    writer_.Take();
    return;
  }
  if (!writer_.HasPending()) return;
  if (line_->HangUpSignalled()) Dropped();
  std::string screen = writer_.Take();
  const CallerLine::WriteLimits limits{
      kOutputStallMinutes * timer_.minute_seconds(),
      ScreenSeconds(screen.size(), timer_.minute_seconds(), options_.line_bits_per_second),
      timer_.SecondsLeft(Now())};
  switch (line_->Write(screen, limits)) {
    case CallerLine::Sent::kAll: return;
    case CallerLine::Sent::kDropped: Dropped();
    case CallerLine::Sent::kStalled:
      Dropped("Caller took no output for " + std::to_string(std::lround(limits.stall_seconds)) +
              " seconds - line dropped");
    case CallerLine::Sent::kTooSlow:
      Dropped("Caller did not take a screen of " + std::to_string(screen.size()) + " bytes in " +
              std::to_string(std::lround(limits.screen_seconds)) + " seconds - line dropped");
    case CallerLine::Sent::kTimeUp:
      Dropped("Caller's time ran out while the door waited to send - line dropped");
  }
}

void RealDoor::Show(bool end_line) {
  writer_.SetColor(InColour());
  if (line_) state.MinutesLeft = timer_.MinutesLeft(Now());
  if ((state.AlertFlag != 0 || state.EntryErrorFlag != 0) && state.WordsMode == 0) writer_.Bell();
  const std::string& text = state.OutText;
  // "[B]egin": in a highlighted menu line the letter between the brackets stands out.
  std::size_t open = text.find('[');
  std::size_t close = open == std::string::npos ? open : text.find(']', open);
  if (state.AnsiTextFlag != 0) {
    writer_.TextWithSequences(text, state.TextColor, state.BackColor);
  } else if (state.MenuHint == kMenuHighlight && writer_.color() && close != std::string::npos) {
    writer_.Text(text.substr(0, open + 1), state.TextColor, state.BackColor);
    writer_.Text(text.substr(open + 1, close - open - 1), kHighlightColor, state.BackColor);
    writer_.Text(text.substr(close), state.TextColor, state.BackColor);
  } else {
    writer_.Text(text, state.TextColor, state.BackColor);
  }
  if (end_line) {
    writer_.LineEnd();
    open_line_.clear();
  } else {
    open_line_ += text;
  }
  state.OutText.clear();
  state.AlertFlag = 0;
  state.HeadingFlag = 0;
  state.EntryErrorFlag = 0;
  state.MenuHint = 0;
  state.AnsiTextFlag = 0;
  FlushWhenFull();
}

void RealDoor::FlushWhenFull() {
  if (writer_.pending_size() >= kFlushBytes) Flush();
}

void RealDoor::ShowLine() { Show(true); }
void RealDoor::ShowText() { Show(false); }
void RealDoor::ShowPrompt() { Show(false); }

void RealDoor::Notice(const std::string& text, bool bell, bool redraw) {
  writer_.SetColor(InColour());
  if (bell && state.WordsMode == 0) writer_.Bell();
  if (!open_line_.empty()) writer_.LineEnd();
  writer_.Text(text, state.TextColor, 0);
  writer_.LineEnd();
  if (redraw) {
    writer_.Text(open_line_, state.TextColor, state.BackColor);
  } else {
    open_line_.clear();
  }
}

void RealDoor::EraseLibraryPrompt(std::size_t width) {
  if (state.WordsMode != 0) {
    // Read in words, the prompt has been heard: it is left on its line, not blanked out.
    writer_.LineEnd();
    writer_.Text(open_line_, state.TextColor, state.BackColor);
    return;
  }
  writer_.BeginErasable();  // a clear that follows at once makes the erasing needless
  writer_.EraseLine(open_line_.size() + width, state.TextColor);
  writer_.Text(open_line_, state.TextColor, state.BackColor);
  writer_.EndErasable();
}

void RealDoor::TakeBytes(const std::string& bytes) {
  std::size_t before = keys_.size();
  input_.Feed(bytes, keys_);
  CountKeys(before);
  last_byte_ = Now();
}

void RealDoor::InputTimeout() {
  std::size_t before = keys_.size();
  input_.Timeout(keys_);
  CountKeys(before);
}

void RealDoor::CountKeys(std::size_t before) {
  if (keys_.size() > before) timer_.KeyPressed(Now());
}

void RealDoor::HandleTimer(TimerEvent event) {
  if (event == TimerEvent::kNone) return;
  int left = timer_.MinutesLeft(Now());
  TimerNotice notice = NoticeOf(event, left, timer_.idle_minutes());
  if (notice.ends_call) {
    // The last words of the call: nothing is drawn after them.
    Notice(notice.text, true, false);
    throw DoorExit{kExitTimeUp, notice.log_line};
  }
  if (event == TimerEvent::kTimeWarning) {
    // The prompt under the warning shows the same minutes as the warning.
    state.MinutesLeft = left;
    open_line_ = WithMinutesLeft(open_line_, left);
  }
  Notice(notice.text, true);
}

Key RealDoor::NextKey() {
  if (!line_ || hung_up_) Dropped();
  // Keys typed ahead are taken at once; their echo goes out with the rest at the next wait.
  if (keys_.empty()) Flush();
  timer_.WaitBegins(Now());
  for (;;) {
    if (!keys_.empty()) {
      Key key = keys_.front();
      keys_.pop_front();
      return key;
    }
    Flush();
    if (line_->at_end() || line_->HangUpSignalled()) Dropped();
    double now = Now();
    HandleTimer(timer_.Check(now));
    double deadline = timer_.NextDeadline();
    if (input_.Pending()) deadline = std::min(deadline, last_byte_ + kEscapeTimeoutSeconds);
    Flush();  // a notice of the timer goes out before the wait goes on
    std::string bytes;
    CallerLine::Wait wait = line_->Read(std::max(0.0, deadline - now), bytes);
    if (wait == CallerLine::Wait::kHangUp) Dropped();
    if (wait == CallerLine::Wait::kTimeout && input_.Pending() &&
        Now() >= last_byte_ + kEscapeTimeoutSeconds) {
      InputTimeout();
    }
    if (!bytes.empty()) TakeBytes(bytes);
  }
}

void RealDoor::ReadLine(std::size_t max_length) {
  std::string reply;
  writer_.SetColor(InColour());
  if (state.AlertFlag != 0 && state.WordsMode == 0) writer_.Bell();
  state.AlertFlag = 0;
  for (;;) {
    Key key = NextKey();
    if (key.kind == KeyKind::kEnter) break;
    if (key.kind == KeyKind::kBackspace) {
      if (reply.empty()) continue;
      reply.pop_back();
      open_line_.pop_back();
      writer_.Backspace();
      writer_.Text(" ", state.TextColor, state.BackColor);
      writer_.Backspace();
      continue;
    }
    if (reply.size() >= max_length) continue;
    reply.push_back(static_cast<char>(key.ch));
    open_line_.push_back(static_cast<char>(key.ch));
    writer_.Text(std::string(1, static_cast<char>(key.ch)), state.TextColor, state.BackColor);
  }
  writer_.LineEnd();
  open_line_.clear();
  if (state.InputMode != 0) UpperCase(reply);
  state.InputMode = 1;
  state.Reply = std::move(reply);
}

void RealDoor::MorePrompt() {
  writer_.SetColor(InColour());
  writer_.Text(kMoreText, state.TextColor, state.BackColor);
  Key key = NextKey();
  state.Reply = key.kind == KeyKind::kChar ? std::string(1, static_cast<char>(key.ch)) : "";
  UpperCase(state.Reply);
  EraseLibraryPrompt(std::string_view(kMoreText).size());
}

void RealDoor::WaitKey() {
  writer_.SetColor(InColour());
  writer_.Text(kWaitKeyText, state.TextColor, state.BackColor);
  NextKey();
  EraseLibraryPrompt(std::string_view(kWaitKeyText).size());
}

void RealDoor::PollKey() {
  if (!line_ || hung_up_) Dropped();
  Flush();
  std::string bytes;
  if (!line_->at_end() && line_->Read(0, bytes) == CallerLine::Wait::kHangUp && keys_.empty()) {
    Dropped();
  }
  if (!bytes.empty()) TakeBytes(bytes);
  if (keys_.empty() && line_->at_end()) Dropped();
  std::string text;
  for (const Key& key : keys_) {
    if (key.kind == KeyKind::kChar) text.push_back(static_cast<char>(key.ch));
    if (key.kind == KeyKind::kEnter) text.push_back('\r');
    if (key.kind == KeyKind::kBackspace) text.push_back('\b');
  }
  keys_.clear();
  state.KeyText = std::move(text);
}

void RealDoor::Pause() {
  if (!line_) return;
  Flush();
  double end = Now() + std::max(0.0, state.PauseSeconds) * options_.pause_second;
  if (hung_up_) {
    // The call is over and a save kept after it waits for another node's lock: the pause is
    // only the wait between the tries.
    std::this_thread::sleep_for(std::chrono::duration<double>(std::max(0.0, end - Now())));
    return;
  }
  for (;;) {
    double now = Now();
    if (now >= end) return;
    std::string bytes;
    CallerLine::Wait wait = line_->Read(end - now, bytes);
    if (!bytes.empty()) TakeBytes(bytes);
    // A line that ended with keys still queued is acted on when the door next reads; a signal
    // or an ended line with nothing queued ends the call now.
    if (wait == CallerLine::Wait::kHangUp && (keys_.empty() || line_->HangUpSignalled())) {
      Dropped();
    }
  }
}

void RealDoor::GetTime() { state.TimeText = FormatTime(clock_.Now().time); }

void RealDoor::ClearScreen() {
  writer_.SetColor(InColour());
  if (state.WordsMode != 0) {
    // A screen reader reads on: the new screen is set apart by an empty line, not cleared.
    if (!open_line_.empty()) writer_.LineEnd();
    writer_.LineEnd();
  } else {
    writer_.Clear();
  }
  open_line_.clear();
  FlushWhenFull();
}

void RealDoor::ForgetScreen() { writer_.ForgetPicture(); }

void RealDoor::HangUp() {
  Flush();
  if (state.BbsKeepsLine == 1) return;  // the BBS's line: it goes on after the door
  if (line_) {
    line_->Linger(kLingerSeconds);  // the farewell is read before the line goes
    line_->Drop();
  }
  hung_up_ = true;
  state.LibraryActive = 0;
}

void RealDoor::ExitDoor() {
  int status = state.RetryCount == -1 ? kExitFatal : kExitNormal;
  try {
    Flush();
  } catch (const DoorExit&) {
    // The line dropped while the last words went out: the door ends as it would have.
  }
  throw DoorExit{status};
}

}  // namespace marvolen
