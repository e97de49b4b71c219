// [rules] keep_move_on_hangup: a stored game's visit that changed the game and ends without the
// caller leaving it (the line drops, the idle limit) leaves the game saved exactly as Enter would
// have saved it (record, index, history), with one log line; the classic door keeps nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "play/make_move.h"
#include "tests/support/board_picture.h"
#include "tests/support/lobby_files.h"
#include "tests/support/session_fixture.h"

namespace marvolen {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

using testing::Entry;
using testing::GameInPlay;
using testing::SessionFixture;

constexpr const char* kKeptLog =
    "Node 1: The call ended in Game 001: the game is saved as the caller left it\r\n";

struct Files {
  std::string record;
  std::string index;
  std::string history;
  std::string log;
  int status = 0;
};

// A game in play with a jump open to JOHN DOE: F2 over E3 to D4, then over C5 to B6.
GameRecord JumpingGame() {
  GameRecord game = GameInPlay("JOHN DOE", "JANE ROE");
  game.board = testing::Picture({"........", "........", ".....b..", "........", "...b....",
                                 "..w.....", "........", "........"});
  game.Player1Pieces = 1;
  game.Player2Pieces = 2;
  return game;
}

struct Row {
  const char* name;
  GameRecord game;
  std::vector<std::string> script;  // JOHN DOE's visit up to where the call ends
  std::vector<std::string> enter;   // what would have followed, to leave with Enter
  int idle_minutes = 0;             // the call ends by the idle limit instead of a hang-up
};

// One visit of M by JOHN DOE in a fresh folder, with [history] keep on; `leave` adds the keys
// that leave the game with Enter.
Files Visit(const Row& row, bool setting, bool leave) {
  ScriptedCaller caller;
  caller.IdleMinutes = row.idle_minutes;
  SessionFixture f(caller);
  testing::WriteIndex(f.dir, {Entry("JOHN DOE", "JANE ROE", "PL1", "0")});
  testing::WriteGame(f.dir, 1, row.game);
  f.context.extensions.history.keep = true;
  f.context.extensions.rules.keep_move_on_hangup = setting;
  for (const std::string& entry : row.script) f.door.Type({entry});
  if (leave) {
    for (const std::string& entry : row.enter) f.door.Type({entry});
  } else if (row.idle_minutes > 0) {
    f.door.TypeAfter(row.idle_minutes * 60.0 + 60, "");  // comes after the limit
  }
  Files files;
  files.status = f.Run([&] { MakeMoveCommand(f.context); });
  files.record = f.dir.Read("MARVOLEN.001");
  files.index = f.dir.Read("MARVOLEN.NDX");
  if (f.dir.Exists("MARVOLEN.001.HIS")) files.history = f.dir.Read("MARVOLEN.001.HIS");
  if (f.dir.Exists("MARVOLEN.LOG")) files.log = f.dir.Read("MARVOLEN.LOG");
  return files;
}

TEST(KeepMoveOnHangUp, AVisitCutOffIsSavedAsEnterWouldHaveSavedIt) {
  GameRecord with_message = GameInPlay("JOHN DOE", "JANE ROE");
  with_message.Player2Message = "your move, John";
  const Row rows[] = {
      {"a move, the line dropping at the option prompt",
       GameInPlay("JOHN DOE", "JANE ROE"),
       {"1", "F2-E3"},
       {""}},
      {"a chain of captures cut off at +TO", JumpingGame(), {"1", "F2-D4"}, {"", ""}},
      {"a message left, the line dropping at its key",
       GameInPlay("JOHN DOE", "JANE ROE"),
       {"1", "L", "see you"},
       {"<key>", ""}},
      {"the opponent's message read, the line dropping at the reply question",
       with_message,
       {"1"},
       {"n", ""}},
      {"a move, then the idle limit", GameInPlay("JOHN DOE", "JANE ROE"), {"1", "F2-E3"}, {""}, 5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Files enter = Visit(row, true, true);
    const Files kept = Visit(row, true, false);
    EXPECT_EQ(kept.status, row.idle_minutes > 0 ? kExitTimeUp : kExitDropped);
    EXPECT_EQ(kept.index, enter.index);
    EXPECT_EQ(kept.history, enter.history);
    EXPECT_THAT(kept.log, HasSubstr(kKeptLog));
    EXPECT_THAT(enter.log, Not(HasSubstr("The call ended")));
    GameRecord kept_game = UnpackGameRecord(kept.record).value();
    GameRecord enter_game = UnpackGameRecord(enter.record).value();
    if (row.idle_minutes > 0) {
      // The save stamps the moment the limit ended the call, minutes after Enter would have.
      EXPECT_EQ(kept_game.LastMoveTime, "12-20-26 10:05:00");
      kept_game.LastMoveTime = enter_game.LastMoveTime;
    }
    EXPECT_EQ(kept_game, enter_game);
    EXPECT_NE(enter_game, row.game) << "the visit changed the game";

    // The classic door: the game stays byte for byte as it was, and nothing is logged.
    const Files classic = Visit(row, false, false);
    EXPECT_EQ(classic.record, PackGameRecord(row.game));
    EXPECT_EQ(classic.index, testing::IndexBytes({Entry("JOHN DOE", "JANE ROE", "PL1", "0")}));
    EXPECT_EQ(classic.history, "");
    EXPECT_THAT(classic.log, Not(HasSubstr("The call ended")));
  }
}

// A visit that changed nothing writes nothing, the setting on or off; a give-up answered Y has
// already been saved when the line drops.
TEST(KeepMoveOnHangUp, NothingChangedWritesNothingAndAGiveUpIsSavedAtOnce) {
  const Row looked{"a look", GameInPlay("JOHN DOE", "JANE ROE"), {"1", "R"}, {""}};
  const Files kept = Visit(looked, true, false);
  EXPECT_EQ(kept.status, kExitDropped);
  EXPECT_EQ(kept.record, PackGameRecord(looked.game));
  EXPECT_THAT(kept.log, Not(HasSubstr("The call ended")));

  const Row gave_up{"a give-up", GameInPlay("JOHN DOE", "JANE ROE"), {"1", "G", "Y"}, {}};
  const Files dropped = Visit(gave_up, true, false);
  const GameRecord game = UnpackGameRecord(dropped.record).value();
  EXPECT_EQ(game.GameOver, 1);
  EXPECT_EQ(game.Turn, kTurnGivenUp);
  EXPECT_EQ(UnpackIndexEntry(dropped.index).NextCode, "W-2");
  EXPECT_EQ(dropped.record, Visit(gave_up, false, false).record);
}

}  // namespace
}  // namespace marvolen
