/*
 * Plays out a page to the sysop: a random wait in dots, then either a silent return to the menu or
 * a scripted chat line followed by the live game. One draw serves twice, as the length of the wait
 * and as the number, counted from 1, of the chat line typed. The caller can cancel only during the
 * dots.
 */
#include "door/sysop_page.h"

#include <cmath>
#include <string>

#include "computer/live_game.h"
#include "computer/sysop_chat.h"

namespace marvolen {
namespace {

constexpr double kDotPause = 1.0;
constexpr double kBannerPause = 2.0;
constexpr double kTypingPause = 0.25;
constexpr double kChatEndPause = 1.0;

bool AbortKey(const std::string& keys) {
  return keys.find('K') != std::string::npos || keys.find('k') != std::string::npos;
}

}  // namespace

// A uniform 0.5 gives 1 + 15 = 16. The limits are applied before the cast, since converting a NaN
// or an out-of-range double to int is undefined.
int DrawPage(RandomSource& random) {
  double draw = 1 + std::floor(kPageDraws * random.NextUniform());
  if (!(draw >= 1)) return 1;  // also a NaN from a broken source
  if (draw > kPageDraws) return kPageDraws;
  return static_cast<int>(draw);
}

// With 3 chat lines a uniform 0.7 gives 1 + 2 = 3. With 40 lines the range stops at 25, so later
// lines are not drawn; with none it still returns 1.
int DrawAnsweredPage(RandomSource& random, std::size_t chat_lines) {
  int lines =
      chat_lines < static_cast<std::size_t>(kPageDots) ? static_cast<int>(chat_lines) : kPageDots;
  if (lines < 1) lines = 1;
  double draw = 1 + std::floor(lines * random.NextUniform());
  if (!(draw >= 1)) return 1;
  if (draw > lines) return lines;
  return static_cast<int>(draw);
}

Next PageSysopCommand(DoorContext& context) {
  DoorLibrary& door = context.door;
  SessionState& state = context.state;
  const auto& chat = context.config.ChatLines;
  // An empty list or an empty first line turns paging off, whatever the later lines hold.
  if (chat.empty() || chat.front().empty()) {
    door.ShowLine();
    door.ShowLine(kWhite, "Sorry, the Sysop is currently not available for a game!");
    context.WriteLog("User selected (P)age Sysop for a game but you have it disabled");
    return Next::kPrompt;
  }

  door.ShowLine();
  door.ShowText(kCyan, "Page ends in 30 Seconds.  (K) Aborts .");
  context.WriteLog("User selected (P)age Sysop for a game and you Played");
  int draw = context.extensions.computer.answer_pages
                 ? DrawAnsweredPage(context.random, chat.size())
                 : DrawPage(context.random);

  // Draws of 26 to 30 all show 25 dots, then end below without an answer.
  int dots = draw > kPageDots ? kPageDots : draw;
  for (int dot = 0; dot < dots; ++dot) {
    door.ShowText(kCyan, ".");
    door.Pause(kDotPause);
    // Emptied before each poll, so a key from an earlier one cannot abort the page.
    state.KeyText.clear();
    door.PollKey();
    if (AbortKey(state.KeyText)) return Next::kMenu;
  }
  if (draw > kPageDots) return Next::kMenu;

  // The sysop "answers". Chat line N is typed after N dots; with fewer lines the chat is empty.
  OpenSysopChat(context);
  door.Pause(kBannerPause);
  // With 3 lines and a draw of 12 the chat opens and closes with nothing typed, and the game still
  // starts. The draw is at least 1, so the index cannot wrap below zero.
  if (static_cast<std::size_t>(draw) <= chat.size()) {
    const std::string& line = chat[static_cast<std::size_t>(draw - 1)];
    if (state.WordsMode != 0) {
      // Read in words, the sysop's line is one line, not a character at a time.
      door.ShowText(kYellow, line);
    } else {
      for (char typed : line) {
        door.ShowText(kYellow, std::string(1, typed));
        door.Pause(kTypingPause);
      }
    }
  }
  CloseSysopChat(context, kChatEndPause);
  return StartLiveGame(context);
}

}  // namespace marvolen
