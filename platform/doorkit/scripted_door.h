#pragma once
// ScriptedDoor: the door library's test double. Replies come from a script, time is a
// VirtualClock that Pause advances, and everything shown is kept as a list of events.
//
// The script is one queue of entries: ReadLine takes the next entry as the typed line, MorePrompt
// takes the next entry as its answer, WaitKey takes (and ignores) the next entry. When the queue
// is empty at a read, the caller has hung up: the call ends with kExitDropped. Keys for PollKey
// are scheduled separately, at virtual times.
//
// A caller given a terminal (OnTerminal) is asked at DoorInit which character set it shows,
// exactly as the real library asks (DecideCharset), over that terminal on the virtual clock.
//
// A caller with a time or inactivity limit gets the real library's call timer on the virtual
// clock: an entry typed with TypeAfter arrives that many seconds after its read begins, and the
// warnings and endings due meanwhile are shown as the real library shows them (the notice on a
// line of its own, the open line drawn again after a warning, with the minutes of now at the
// head of the command prompt; nothing after an ending).
#include <optional>
#include <string>
#include <vector>

#include "doorlib/door_library.h"
#include "platform/clock.h"
#include "platform/doorkit/call_timer.h"

namespace marvolen {

// The terminal on a scripted caller's line, for the start-up's question: it shows the door's
// bytes as UTF-8 or as CP437 and then, `answer_after` virtual seconds later, says where its
// cursor is; kSilent never answers. `keys_before` are typed at once, `keys_after` right after
// the answer (with it, in one read).
struct ScriptedTerminal {
  enum class Shows { kUtf8, kCp437, kSilent };
  Shows shows = Shows::kUtf8;
  double answer_after = 0;
  std::string keys_before;
  std::string keys_after;
};

struct ScriptedCaller {
  std::string FirstName = "JOHN";
  std::string LastName = "DOE";
  std::string LogPrefix = "Node 1";
  int NodeNumber = 1;
  int MinutesLeft = 60;
  int ColorMode = 0;
  // The call's limits, as the library settings give them: 0 for none. With neither, MinutesLeft
  // stays as given and time passes only in pauses.
  int TimeLimitMinutes = 0;
  int IdleMinutes = 0;
  // When the script runs out: a hang-up the library logs ("Caller hung up ..."), or, by
  // default, the test simply ending the call.
  bool LogsHangUp = false;
};

enum class EventKind {
  kText,     // ShowText: text
  kLine,     // ShowLine: text, then the line end
  kPrompt,   // ShowPrompt: text
  kRead,     // ReadLine: the reply (echoed, then a line end)
  kMore,     // MorePrompt: the answer
  kWaitKey,  // WaitKey
  kPoll,     // PollKey: the keys returned
  kPause,    // Pause: seconds
  kClear,    // ClearScreen
  kHangUp,   // HangUp
  kExit,     // ExitDoor: status in `seconds`
};

struct ScriptEvent {
  EventKind kind;
  std::string text;
  int color = 0;    // TextColor when shown
  int back = 0;     // BackColor when shown
  int alert = 0;    // AlertFlag applied
  int heading = 0;  // HeadingFlag applied
  int entry_error = 0;
  int menu_hint = 0;
  int ansi_text = 0;   // AnsiTextFlag applied
  double seconds = 0;  // kPause: length; kExit: status
};

class ScriptedDoor final : public DoorLibrary {
 public:
  ScriptedDoor(SessionState& session, VirtualClock& clock, ScriptedCaller caller = {});

  // Appends entries to the script.
  ScriptedDoor& Type(std::string entry);
  ScriptedDoor& Type(std::initializer_list<std::string> entries);
  // An entry typed `seconds` after the read that takes it begins.
  ScriptedDoor& TypeAfter(double seconds, std::string entry);
  // Keys that PollKey sees once the virtual clock has moved `after_seconds` from its start.
  ScriptedDoor& KeysAt(double after_seconds, std::string keys);
  // The caller's terminal: DoorInit then decides the character set from LibSetting5's CHARSET=
  // and `drop_charset` (BBSDEV.DRP's charset line, "" for none) as the real library does.
  ScriptedDoor& OnTerminal(ScriptedTerminal terminal, std::string drop_charset = "");

  Status DoorInit(ConfigReader& config, DoorConfig& door_config) override;
  void ShowLine() override;
  void ShowText() override;
  void ShowPrompt() override;
  void ReadLine(std::size_t max_length = kMaxReplyLength) override;
  void MorePrompt() override;
  void WaitKey() override;
  void PollKey() override;
  void Pause() override;
  void GetTime() override;
  void ClearScreen() override;
  void HangUp() override;
  [[noreturn]] void ExitDoor() override;

  using DoorLibrary::Pause;
  using DoorLibrary::ShowLine;
  using DoorLibrary::ShowPrompt;
  using DoorLibrary::ShowText;

  const std::vector<ScriptEvent>& events() const { return events_; }
  std::size_t Count(EventKind kind) const;
  // Entries of the script not read yet.
  std::size_t Unread() const { return script_.size() - next_; }
  // Sum of all pauses, in seconds.
  double PausedSeconds() const;
  // The character set DoorInit chose, the bytes it wrote to the caller's terminal to ask, and
  // the caller's keys that came meanwhile (for the key decoder).
  bool utf8() const { return utf8_; }
  const std::string& TerminalBytes() const { return terminal_bytes_; }
  const std::string& TypeAhead() const { return type_ahead_; }

  // What the caller sees, as text: shown text, "\n" for each line end (a reply is echoed and
  // ended), "\f" for a clear screen. Library prompts and key waits show nothing.
  std::string Screen() const;
  // Screen() with markers: the colour's name ("{cyan}") before text whose colour differs from
  // the text before it, "{back red}" or "{back none}" for a background change; "<alert>",
  // "<heading>", "<menu>", "<ansi>", "<entry-error>" for hints; "<cls>", "<key>",
  // "<more:ANSWER>", "<pause N>", "<poll:KEYS>", "<hangup>", "<exit N>".
  std::string Transcript() const;

 private:
  void Show(EventKind kind);
  const std::string* NextEntry();
  [[noreturn]] void Dropped();
  // Lets `seconds` pass while the caller is awaited, with the timer's events on the way.
  void Await(double seconds);
  void ShowNotice(const TimerNotice& notice, bool redraw);

  VirtualClock& clock_;
  ScriptedCaller caller_;
  std::vector<std::string> script_;
  std::vector<double> delays_;  // per entry: seconds from the start of its read
  std::size_t next_ = 0;
  std::optional<CallTimer> timer_;
  std::string open_line_;  // what the current line shows so far (drawn again after a warning)
  struct TimedKeys {
    double at;
    std::string keys;
  };
  std::vector<TimedKeys> timed_keys_;
  std::vector<ScriptEvent> events_;
  std::optional<ScriptedTerminal> terminal_;
  std::string drop_charset_;
  bool utf8_ = false;
  std::string terminal_bytes_;
  std::string type_ahead_;
};

}  // namespace marvolen
