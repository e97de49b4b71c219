#pragma once
// The door's one view of the door library: the shared variables (SessionState) and the
// operations. Door code sees nothing else of the library. The real library lives in
// platform/doorkit/; ScriptedDoor there is the test double.
//
// Output always goes the same way: set TextColor (and BackColor) if it changes, put the text in
// OutText, call ShowLine (ends the line), ShowText or ShowPrompt (line stays open). The library
// empties OutText, so a second ShowLine gives an empty line. The one-shot hints (AlertFlag,
// HeadingFlag, EntryErrorFlag, MenuHint, AnsiTextFlag, InputMode) are applied to the next show or
// read and then reset by the library; the door never clears them.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/config_reader.h"
#include "common/door_config.h"
#include "common/fields.h"
#include "common/product.h"
#include "common/result.h"

namespace marvolen {

// The door's text colours (TextColor), shown bright in colour mode, and BackColor's none.
inline constexpr int kRed = 1;
inline constexpr int kGreen = 2;
inline constexpr int kYellow = 3;
inline constexpr int kBlue = 4;
inline constexpr int kMagenta = 5;
inline constexpr int kCyan = 6;
inline constexpr int kWhite = 7;
inline constexpr int kNoBackColor = 0;

struct SessionState {
  // Filled by the library.
  std::string CallerFirstName;
  std::string CallerLastName;
  std::string BbsName;
  std::string SysopFirstName;
  std::string SysopLastName;
  std::string LogPrefix;  // heads each door log line, e.g. "Node 2"
  int NodeNumber = 0;     // the caller's node, as the drop file says; 0 for a local call
  int MinutesLeft = 0;    // shown only
  int ColorMode = 0;      // 1 ANSI colour, 0 plain
  int LibraryActive = 0;  // 1 once text reaches the caller
  // 1 when the caller's line is the BBS's standard input and output: HangUp cannot drop it, the
  // BBS keeps the line when the door ends. 0 for a socket the library can close, and locally.
  int BbsKeepsLine = 0;
  std::string Reply;     // ReadLine, MorePrompt
  std::string KeyText;   // PollKey
  std::string TimeText;  // GetTime: "hh:mm:ss"
  // Filled by DoorInit: remarks for the activity log (settings not understood, drop-file lines
  // missing). The door writes each as a log line and may clear the list.
  std::vector<std::string> LibraryNotes;

  // Set by the door.
  std::string OutText;
  int TextColor = kWhite;        // kRed ... kWhite
  int BackColor = kNoBackColor;  // kRed and kCyan for board squares in colour mode
  int AlertFlag = 0;
  int HeadingFlag = 0;
  int EntryErrorFlag = 0;
  int MenuHint = 0;
  // 1: OutText is the sysop's own text and may hold ANSI control sequences (ESC "[" ... final
  // byte), which reach the caller as they are in colour mode and are removed whole in plain mode.
  int AnsiTextFlag = 0;
  int InputMode = 1;  // 0 before a free-text message
  // 1 for a caller who reads the screen as words (speech, a braille line): the library sends no
  // colour, no bell and no clear-screen byte (a clear is an empty line), so that nothing but
  // printable text, CR and LF reaches him. Set by the door from his kept choice.
  int WordsMode = 0;
  double PauseSeconds = 0;
  int RetryError = 0;
  int RetryCount = 0;
  std::string ProductName = kProductName;
  std::string ProductVersion = kProductVersion;
};

// Exit statuses of the door.
inline constexpr int kExitNormal = 0;    // "Q", "G"
inline constexpr int kExitFatal = 1;     // the error report ended the call
inline constexpr int kExitDropped = 2;   // the caller's line dropped (end of input, hang-up)
inline constexpr int kExitTimeUp = 3;    // time limit or inactivity limit
inline constexpr int kExitStartup = 64;  // bad command line, missing configuration or drop file

// ExitDoor unwinds to the program's top level by throwing this; every file and lock is released
// on the way by its owner. `log_line`, when not empty, is why the library ended the call, for
// the top level to write to the activity log once everything is released.
struct DoorExit {
  explicit DoorExit(int exit_status, std::string why = {})
      : status(exit_status), log_line(std::move(why)) {}
  int status;
  std::string log_line;
};

// The command prompt begins with the minutes left: "(5 min. left) ". After a time warning the
// library draws an open line that begins so again with the minutes of now, so the prompt never
// contradicts the warning above it.
std::string MinutesLeftText(int minutes);
// `line` with a leading MinutesLeftText changed to the one for `minutes`; any other line as it is.
std::string WithMinutesLeft(std::string_view line, int minutes);

// The longest reply ReadLine accepts: a one-line message fills 78 characters.
inline constexpr std::size_t kMaxReplyLength = 78;

class DoorLibrary {
 public:
  explicit DoorLibrary(SessionState& session) : state(session) {}
  virtual ~DoorLibrary() = default;
  DoorLibrary(const DoorLibrary&) = delete;
  DoorLibrary& operator=(const DoorLibrary&) = delete;

  SessionState& state;

  // Fills the caller's and the board's variables; reads configuration entries 1-5 from `config`
  // into `door_config` and leaves the reader at entry 6. Sets LibraryActive. A failure (missing
  // drop file, unusable transport, configuration ending early) is returned for the top level to
  // report on the local console.
  virtual Status DoorInit(ConfigReader& config, DoorConfig& door_config) = 0;

  virtual void ShowLine() = 0;
  virtual void ShowText() = 0;
  virtual void ShowPrompt() = 0;
  // Reply = the line typed, without its end; empty for Enter. Printable characters only, at most
  // `max_length` of them.
  virtual void ReadLine(std::size_t max_length = kMaxReplyLength) = 0;
  // Asks whether to go on after a page; Reply = "N" to stop. The line stays open.
  virtual void MorePrompt() = 0;
  virtual void WaitKey() = 0;
  // KeyText = keys typed since the last read; never waits.
  virtual void PollKey() = 0;
  // Waits PauseSeconds.
  virtual void Pause() = 0;
  // TimeText = the time of day.
  virtual void GetTime() = 0;
  virtual void ClearScreen() = 0;
  // The caller asked to see the screen again (it may be garbled): the next clear clears it, even
  // where the library would have sent only what changed.
  virtual void ForgetScreen() {}
  // Drops the line; with BbsKeepsLine 1 the line stays the BBS's and output still works.
  virtual void HangUp() = 0;
  // Back to the BBS: throws DoorExit. After a fatal error (RetryCount -1) the status is
  // kExitFatal, otherwise kExitNormal.
  [[noreturn]] virtual void ExitDoor() = 0;

  // Conveniences: set OutText (and the colour), then show it.
  // clang-format off
  void ShowLine(std::string_view text) { state.OutText = text; ShowLine(); }
  void ShowText(std::string_view text) { state.OutText = text; ShowText(); }
  void ShowPrompt(std::string_view text) { state.OutText = text; ShowPrompt(); }
  void ShowLine(int color, std::string_view text) { state.TextColor = color; ShowLine(text); }
  void ShowText(int color, std::string_view text) { state.TextColor = color; ShowText(text); }
  void ShowPrompt(int color, std::string_view text) { state.TextColor = color; ShowPrompt(text); }
  void Pause(double seconds) { state.PauseSeconds = seconds; Pause(); }
  // clang-format on

  // The library's text operations, over the shared helpers of common/fields.h.
  static void UpperCase(std::string& text) { marvolen::UpperCase(text); }
  static void TrimText(std::string& text) { marvolen::TrimText(text); }
  static void TrimField(std::string& text) { marvolen::TrimText(text); }
};

inline std::string MinutesLeftText(int minutes) {
  return "(" + std::to_string(minutes) + " min. left) ";
}

inline std::string WithMinutesLeft(std::string_view line, int minutes) {
  constexpr std::string_view kTail = " min. left) ";
  if (line.empty() || line[0] != '(') return std::string(line);
  std::size_t digits = line.find_first_not_of("0123456789", 1);
  if (digits == 1 || digits == std::string_view::npos ||
      line.substr(digits, kTail.size()) != kTail) {
    return std::string(line);
  }
  return MinutesLeftText(minutes) + std::string(line.substr(digits + kTail.size()));
}

}  // namespace marvolen
