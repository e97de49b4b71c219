#pragma once
// RealDoor: the door library for a real call. DoorInit reads the library's configuration
// entries, the drop file and the library settings, opens the caller's line and starts the call's
// clocks; the operations then write through the one OutputWriter and read keys through the
// telnet layer and the KeyDecoder. Every wait is one poll whose deadline is the nearest timer
// (time limit, inactivity, a pause, the end of a lone ESC).
//
// The hints look like this: AlertFlag and EntryErrorFlag ring the bell before the text;
// MenuHint 15 shows the letter between brackets ("[B]egin") in bright white; HeadingFlag changes
// nothing, the door's own colours already mark a heading. InputMode 0 (free text) keeps the
// reply as typed; any other reply is upper-cased, so the menu may compare it as it is.
#include <deque>
#include <memory>
#include <ostream>
#include <string>

#include "doorlib/door_library.h"
#include "platform/clock.h"
#include "platform/doorkit/call_timer.h"
#include "platform/doorkit/caller_line.h"
#include "platform/doorkit/charset_choice.h"
#include "platform/doorkit/charset_probe.h"
#include "platform/doorkit/door_kit.h"
#include "platform/doorkit/drop_file.h"
#include "platform/doorkit/key_input.h"
#include "platform/doorkit/library_settings.h"
#include "platform/doorkit/output_writer.h"

namespace marvolen {

class RealDoor final : public DoorLibrary {
 public:
  RealDoor(DoorKitOptions options, SessionState& session, Clock& clock, std::ostream& console);
  ~RealDoor() override;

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
  void ForgetScreen() override;
  void HangUp() override;
  [[noreturn]] void ExitDoor() override;

  using DoorLibrary::Pause;
  using DoorLibrary::ShowLine;
  using DoorLibrary::ShowPrompt;
  using DoorLibrary::ShowText;

 private:
  Result<DropFileData> ReadCallerData(const DoorConfig& door_config);
  Status OpenLine(const DropFileData* drop);
  Status AskLocalName();
  CharsetChoice ChooseLineCharset(const DropFileData* drop) const;
  // The caller's line for the start-up's question to the terminal (charset_probe.h).
  class LineForProbe;

  void Show(bool end_line);
  // Whether text goes out in colour: ColorMode 1, and the caller does not read in words.
  bool InColour() const { return state.ColorMode == 1 && state.WordsMode == 0; }
  // Sends what the writer holds (the door is about to wait, or it ends).
  void Flush();
  // Sends what the writer holds once it is more than one write should wait for.
  void FlushWhenFull();
  // Shows a library message on a line of its own, then (when `redraw`) the open line again.
  void Notice(const std::string& text, bool bell, bool redraw = true);
  // Erases `width` columns of the open line's end and shows the open line again.
  void EraseLibraryPrompt(std::size_t width);
  // Decodes `bytes` into queued keys.
  void TakeBytes(const std::string& bytes);
  // Ends the wait of an unfinished sequence or character after a quiet spell.
  void InputTimeout();
  // Notes real keys queued since `before` keys were (terminal replies are not activity).
  void CountKeys(std::size_t before);
  Key NextKey();
  void HandleTimer(TimerEvent event);
  // The call ends as a dropped line; `log_line` says why when the line itself did not say so.
  [[noreturn]] void Dropped(std::string log_line = {});
  double Now() const;

  DoorKitOptions options_;
  Clock& clock_;
  std::ostream& console_;
  LibrarySettings settings_;
  std::unique_ptr<CallerLine> line_;
  OutputWriter writer_{false, false};
  KeyInput input_;
  CallTimer timer_{0, kDefaultMaxMinutes, 0};
  std::deque<Key> keys_;
  double last_byte_ = 0;
  bool hung_up_ = false;
  std::string open_line_;  // what the current line shows so far (for re-showing it)
};

}  // namespace marvolen
