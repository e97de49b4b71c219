// Stored games against the computer ([computer] stored_games): the seat file makes a seat the
// computer's, never a name.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "computer/live_game.h"
#include "game/computer_player.h"
#include "game/computer_seat.h"
#include "game/game_history.h"
#include "game/move_verdict.h"
#include "lobby/begin_game.h"
#include "lobby/list_games.h"
#include "lobby/view_game.h"
#include "play/make_move.h"
#include "tests/support/board_picture.h"
#include "tests/support/faulty_files.h"
#include "tests/support/lobby_files.h"
#include "tests/support/session_fixture.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace marvolen {
namespace {

using testing::Entry;
using testing::GameInPlay;
using testing::SessionFixture;

const ComputerSeat kSeat{kPlayer2Side, 4, "THE COMPUTER"};

class ComputerGameTest : public ::testing::Test {
 protected:
  ComputerGameTest() {
    testing::WriteIndex(f.dir, {Entry("JOHN DOE", "THE COMPUTER", "PL1"),
                                Entry("THE COMPUTER", "JANE ROE", "PL1")});
    testing::WriteGame(f.dir, 1, GameInPlay("JOHN DOE", "THE COMPUTER"));
    testing::WriteGame(f.dir, 2, GameInPlay("THE COMPUTER", "JANE ROE"));
    f.dir.Write("MARVOLEN.001.CMP", ComputerSeatText(kSeat));
  }

  Next Visit(std::initializer_list<std::string> keys) {
    f.door.Type(keys);
    Next next = Next::kMenu;
    f.Run([&] { next = MakeMoveCommand(f.context); });
    return next;
  }
  void BecomeTheComputer() {
    f.context.CallerName = "THE COMPUTER";
    f.state.CallerFirstName = "THE";
  }

  SessionFixture f;
};

// A caller whose name is the computer's seat name plays his own game (he is player 1 of game 2,
// which has no seat file) but is never seated in the computer's.
TEST_F(ComputerGameTest, ACallerNamedAsTheComputerNeverPlaysItsSide) {
  BecomeTheComputer();
  EXPECT_EQ(Visit({"1"}), Next::kPrompt);
  EXPECT_THAT(f.door.Screen(), HasSubstr("You are not a player in this game!\n"));
  EXPECT_EQ(testing::GameOnDisk(f.dir, 1), GameInPlay("JOHN DOE", "THE COMPUTER"));

  EXPECT_EQ(Visit({"2", "f2-e3", ""}), Next::kMenu);
  EXPECT_EQ(testing::GameOnDisk(f.dir, 2).MoveCount, 1);
}

TEST_F(ComputerGameTest, TheBoardNamesTheComputersSeatWithItsLevel) {
  EXPECT_EQ(Visit({"1", ""}), Next::kMenu);
  EXPECT_THAT(f.door.Screen(), HasSubstr("BLUE: THE COMPUTER (level 4) Home=Top\n"));
  EXPECT_THAT(f.door.Screen(), HasSubstr("WHITE: JOHN DOE Home=Bottom\n"));
}

// L and V name the computer's seat with its level, and only where the seat file says so; without
// the setting the lists read nothing more and show the record's names.
// A dropped line in the middle of the visit keeps every move of it, the computer's answers
// included, where [rules] keep_move_on_hangup says so; otherwise the visit is lost, as in every
// game.
TEST_F(ComputerGameTest, ADroppedLineKeepsTheVisitsMovesOnlyWithTheSetting) {
  for (bool keep : {true, false}) {
    SCOPED_TRACE(keep);
    SessionFixture g;
    g.dir.Write(kIndexFileName, f.dir.Read(kIndexFileName));
    testing::WriteGame(g.dir, 1, GameInPlay("JOHN DOE", "THE COMPUTER"));
    g.dir.Write("MARVOLEN.001.CMP", ComputerSeatText(kSeat));
    g.context.extensions.history.keep = true;
    g.context.extensions.rules.keep_move_on_hangup = keep;
    g.door.Type({"1", "F0-E1", "G1-F0"});  // and the line drops
    EXPECT_NE(g.Run([&] { MakeMoveCommand(g.context); }), -1);
    const GameRecord game = testing::GameOnDisk(g.dir, 1);
    EXPECT_EQ(game.MoveCount, keep ? 4 : 0);
    EXPECT_EQ(g.dir.Exists("MARVOLEN.001.HIS"), keep);
    if (keep) {
      EXPECT_THAT(g.dir.Read("MARVOLEN.001.HIS"), HasSubstr("\r\n4 BLUE "));
    }
  }
}

// A visit cut off between the caller's move and the computer's (a kill, a dropped line saved with
// keep_move_on_hangup) leaves the computer to move: it moves the moment the caller opens the game.
TEST_F(ComputerGameTest, AGameOpenedWithTheComputerToMoveGetsItsMoveAtOnce) {
  GameRecord game = GameInPlay("JOHN DOE", "THE COMPUTER");
  ASSERT_EQ(PlayPath(game, kPlayer1Side, {{2, 2}, {3, 3}}).refusal, Refusal::kNone);
  testing::WriteGame(f.dir, 1, game);
  EXPECT_EQ(Visit({"1", ""}), Next::kMenu);
  EXPECT_THAT(f.door.Screen(), HasSubstr("THE COMPUTER moves "));
  const GameRecord saved = testing::GameOnDisk(f.dir, 1);
  EXPECT_EQ(saved.MoveCount, 2);
  EXPECT_EQ(saved.Turn, kTurnPlayer1);
  EXPECT_EQ(testing::IndexEntryOnDisk(f.dir, 1).MoveText, " 2");
}

TEST_F(ComputerGameTest, ListAndViewNameTheComputersSeatWithItsLevel) {
  for (bool stored_games : {true, false}) {
    SCOPED_TRACE(stored_games);
    SessionFixture g;
    g.dir.Write(kIndexFileName, f.dir.Read(kIndexFileName));
    g.dir.Write("MARVOLEN.001", f.dir.Read("MARVOLEN.001"));
    g.dir.Write("MARVOLEN.002", f.dir.Read("MARVOLEN.002"));
    g.dir.Write("MARVOLEN.001.CMP", f.dir.Read("MARVOLEN.001.CMP"));
    g.context.extensions.computer.stored_games = stored_games;
    g.door.Type({"", "L", "1", "", ""});
    g.Run([&] {
      g.context.LoadIndex(kSectionList, g.context.table);
      ListGamesCommand(g.context);
      ViewGameCommand(g.context);
    });
    const std::string screen = g.door.Screen();
    const std::string label = stored_games ? "THE COMPUTER (level 4)" : "THE COMPUTER";
    EXPECT_THAT(screen, HasSubstr("  1 JOHN DOE                      " + label));
    EXPECT_THAT(screen, HasSubstr("  2 THE COMPUTER                  JANE ROE"));
    EXPECT_THAT(screen, HasSubstr("Game [ 1 ] is (JOHN DOE) vs. (" + label + ")"));
    EXPECT_THAT(screen, HasSubstr("Game [ 2 ] is (THE COMPUTER) vs. (JANE ROE)"));
    EXPECT_THAT(screen, HasSubstr("BLUE: " + label + " Home=Top"));
  }
}

TEST_F(ComputerGameTest, ADamagedSeatFileKeepsEverybodyOutOfTheGame) {
  f.dir.Write("MARVOLEN.001.CMP", "MARVOLEN COMPUTER THE COMP");
  EXPECT_EQ(Visit({"1", ""}), Next::kMenu);
  EXPECT_THAT(f.door.Screen(), HasSubstr("That game file is damaged, please tell your Sysop!"));
  EXPECT_THAT(f.dir.Read("MARVOLEN.LOG"), HasSubstr("MARVOLEN.001.CMP"));
  EXPECT_EQ(testing::GameOnDisk(f.dir, 1), GameInPlay("JOHN DOE", "THE COMPUTER"));
}

// The game as the door should leave it after the caller's `moves`, each answered by the computer
// at `level`, played with the rules and the search themselves.
struct Expected {
  GameRecord game;
  std::vector<std::string> computer_moves;  // "C1-D0"
};
Expected PlayedOut(GameRecord game, const std::vector<std::vector<Square>>& moves, int level) {
  Expected expected;
  ComputerPlayer player(level);
  for (const std::vector<Square>& path : moves) {
    EXPECT_EQ(PlayPath(game, kPlayer1Side, path).refusal, Refusal::kNone);
    Move move;
    EXPECT_TRUE(player.Choose(game.board, kPlayer2Side, move));
    std::vector<Square> reply{Square{ColumnOf(move.from), RowOf(move.from)}};
    for (int i = 0; i < move.length; ++i) {
      reply.push_back(Square{ColumnOf(move.path[i]), RowOf(move.path[i])});
    }
    EXPECT_EQ(PlayPath(game, kPlayer2Side, reply).refusal, Refusal::kNone);
    expected.computer_moves.push_back(MovePathText(reply));
  }
  expected.game = game;
  return expected;
}

TEST(ComputerGameBegin, BeginAsksForTheComputerOnlyWithTheSettingAndYSeatsIt) {
  struct Case {
    bool setting;
    std::vector<std::string> keys;
    bool computer;
  } cases[] = {
      {false, {""}, false},
      {true, {"", ""}, false},
      {true, {"n", ""}, false},
      {true, {"y", ""}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.keys));
    SessionFixture f;
    f.context.extensions.computer.stored_games = c.setting;
    f.context.extensions.computer.level = 3;
    for (const std::string& key : c.keys) f.door.Type(key);
    EXPECT_EQ(f.Run([&] { BeginGameCommand(f.context); }), -1) << f.door.Screen();
    const std::string screen = f.door.Screen();
    EXPECT_EQ(screen.find("Play it against the computer (y/N) ? ") != std::string::npos, c.setting);
    const GameRecord game = testing::GameOnDisk(f.dir, 1);
    EXPECT_EQ(f.dir.Exists("MARVOLEN.001.CMP"), c.computer);
    if (c.computer) {
      EXPECT_THAT(screen, HasSubstr("Your name has been added.  You play THE COMPUTER (level 3) "
                                    "and move first."));
      EXPECT_EQ(game.Player2Name, "THE COMPUTER");
      EXPECT_EQ(game.Turn, kTurnPlayer1);
      EXPECT_EQ(game.LastMoveTime, "12-20-26 10:00:00");
      EXPECT_EQ(f.dir.Read("MARVOLEN.001.CMP"),
                ComputerSeatText(ComputerSeat{kPlayer2Side, 3, "THE COMPUTER"}));
      EXPECT_EQ(testing::IndexEntryOnDisk(f.dir, 1).PlayerTwo, "THE COMPUTER");
      EXPECT_EQ(testing::IndexEntryOnDisk(f.dir, 1).NextCode, "PL1");
      EXPECT_THAT(f.dir.Read("MARVOLEN.LOG"),
                  HasSubstr("Game 001 is played against the computer at level 3"));
    } else {
      EXPECT_THAT(screen, HasSubstr("Now wait for another user to join your game."));
      EXPECT_EQ(game, testing::NewGame("JOHN DOE"));
      EXPECT_EQ(testing::IndexEntryOnDisk(f.dir, 1).NextCode, "---");
    }
  }
}

// Three moves in one visit, each answered at once; the save on leaving keeps them all, with
// the computer's turns in the history; a second visit goes on from there.
TEST_F(ComputerGameTest, TheComputerAnswersEveryMoveOfTheVisitAndTheSaveKeepsThemAll) {
  f.context.extensions.history.keep = true;
  const std::vector<std::vector<Square>> moves = {
      {{0, 2}, {1, 3}}, {{1, 1}, {0, 2}}, {{2, 2}, {3, 3}}};
  const Expected expected = PlayedOut(GameInPlay("JOHN DOE", "THE COMPUTER"), moves, 4);
  EXPECT_EQ(Visit({"1", "F0-E1", "G1-F0", "F2-E3", ""}), Next::kMenu) << f.door.Screen();
  const std::string screen = f.door.Screen();
  for (const std::string& move : expected.computer_moves) {
    EXPECT_THAT(screen, HasSubstr("THE COMPUTER moves " + move + ".\n"));
  }
  GameRecord game = testing::GameOnDisk(f.dir, 1);
  EXPECT_EQ(game.MoveCount, 6);
  EXPECT_EQ(game.Turn, kTurnPlayer1);
  EXPECT_TRUE(SamePlay(game, expected.game));
  EXPECT_EQ(game.LastMoveTime, "12-20-26 10:00:00");
  EXPECT_EQ(testing::IndexEntryOnDisk(f.dir, 1), Entry("JOHN DOE", "THE COMPUTER", "PL1", " 6"));
  const std::string history = f.dir.Read("MARVOLEN.001.HIS");
  EXPECT_THAT(history, HasSubstr("1 WHITE 12-20-2026 10:00:00 F0-E1\r\n2 BLUE 12-20-2026 "
                                 "10:00:00 " +
                                 expected.computer_moves[0] + "\r\n"));
  EXPECT_THAT(history, HasSubstr("6 BLUE 12-20-2026 10:00:00 " + expected.computer_moves[2]));
  EXPECT_EQ(f.dir.Read("MARVOLEN.001.CMP"), ComputerSeatText(kSeat));
}

// How a game against the computer ends in a visit, a move of the visit before it where the row
// has one: the usual texts, log line, scoreboard line and next code, the result decided by the
// save (the ending file gone after it, as in a classic game).
TEST(ComputerGameEndings, EveryEndingIsWrittenOnceWithItsWinner) {
  struct Case {
    const char* name;
    std::vector<std::string> board;
    int16_t white, blue;  // the piece counts
    bool no_move_loses;
    std::vector<std::string> keys;  // after the game's number
    std::string screen, log, scoreboard, code;
  } cases[] = {
      {"the caller takes the computer's last piece after a move of each",
       {".......b", "........", ".....w..", "........", "........", "........", "........",
        "w......."},
       2,
       1,
       false,
       {"H0-G1", "C5-A7", "", "", ""},
       "Congratulations!  You just beat THE COMPUTER (level 4)!",
       "Caller just won the Game!",
       "JOHN DOE beat THE COMPUTER (level 4) on 12-20-2026 in 2 moves!",
       "W-1"},
      {"the computer takes the caller's last piece",
       {"........", "........", "........", "....b...", "........", "..w.....", "........",
        "........"},
       1,
       1,
       false,
       {"F2-E3", "", ""},
       "THE COMPUTER (level 4) wins this one, JOHN!",
       "The computer won Game 001",
       "THE COMPUTER (level 4) beat JOHN DOE on 12-20-2026 in 1 moves!",
       "W-2"},
      {"the caller's move leaves the computer no move, with no_move_loses",
       {"........", "........", "........", "........", "........", "b.......", "........",
        "w.w....."},
       2,
       1,
       true,
       {"H0-G1", "", ""},
       "Congratulations!  You just beat THE COMPUTER (level 4)!",
       "Caller just won the Game!",
       "JOHN DOE beat THE COMPUTER (level 4) on 12-20-2026 in 0 moves!",
       "W-1"},
      {"the same without no_move_loses: the computer gives up",
       {"........", "........", "........", "........", "........", "b.......", "........",
        "w.w....."},
       2,
       1,
       false,
       {"H0-G1", ""},
       "THE COMPUTER cannot move and gives the game up.",
       "The computer cannot move in Game 001 and gave it up",
       "JOHN DOE won the game Vs. THE COMPUTER (level 4) by default on 12-20-2026",
       "W-1"},
      {"the caller gives up after a move of each",
       {".......b", "........", ".....w..", "........", "........", "........", "........",
        "w......."},
       2,
       1,
       false,
       {"H0-G1", "G", "", ""},
       "[G]ive up - this will end the game",
       "Caller selected (M)ake Move in Game 001",
       "THE COMPUTER (level 4) won the game Vs. JOHN DOE by default on 12-20-2026",
       "W-2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionFixture f;
    f.context.extensions.rules.no_move_loses = c.no_move_loses;
    GameRecord game = GameInPlay("JOHN DOE", "THE COMPUTER");
    game.board = testing::Picture(c.board);
    game.Player1Pieces = c.white;
    game.Player2Pieces = c.blue;
    testing::WriteGame(f.dir, 1, game);
    testing::WriteIndex(f.dir, {Entry("JOHN DOE", "THE COMPUTER", "PL1")});
    f.dir.Write("MARVOLEN.001.CMP", ComputerSeatText(kSeat));
    f.door.Type("1");
    for (const std::string& key : c.keys) f.door.Type(key);
    EXPECT_EQ(f.Run([&] { MakeMoveCommand(f.context); }), -1) << f.door.Screen();
    EXPECT_THAT(f.door.Screen(), HasSubstr(c.screen));
    EXPECT_THAT(f.dir.Read("MARVOLEN.LOG"), HasSubstr(c.log));
    EXPECT_EQ(f.dir.Read("MARVOLEN.SCR"), c.scoreboard + "\r\n-----\r\n");
    EXPECT_EQ(testing::IndexEntryOnDisk(f.dir, 1).NextCode, c.code);
    EXPECT_EQ(testing::GameOnDisk(f.dir, 1).GameOver, 1);
    EXPECT_FALSE(f.dir.Exists("MARVOLEN.001.END"));
  }
}

// A visit holds many moves, but a result's save cut off (here: the record's write fails after the
// result's line is written) is finished at the next open from a record one move behind, as in
// every other game: the game ends once, with one scoreboard line.
TEST(ComputerGameEndings, AResultWhoseSaveWasCutOffIsFinishedAtTheNextOpen) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;  // after the game's number
    std::string scoreboard, code;
  } cases[] = {
      {"a win",
       {"H0-G1", "C5-A7", "", "", ""},
       "JOHN DOE beat THE COMPUTER (level 4) on 12-20-2026 in 2 moves!",
       "W-1"},
      {"a give-up",
       {"H0-G1", "G", "", ""},
       "THE COMPUTER (level 4) won the game Vs. JOHN DOE by default on 12-20-2026",
       "W-2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::SessionFiles disk;
    GameRecord game = GameInPlay("JOHN DOE", "THE COMPUTER");
    game.board = testing::Picture({".......b", "........", ".....w..", "........", "........",
                                   "........", "........", "w......."});
    game.Player1Pieces = 2;
    game.Player2Pieces = 1;
    testing::WriteGame(disk.dir, 1, game);
    testing::WriteIndex(disk.dir, {Entry("JOHN DOE", "THE COMPUTER", "PL1")});
    disk.dir.Write("MARVOLEN.001.CMP", ComputerSeatText(kSeat));
    {
      testing::FaultyFileSystem faulty(MakePosixFileSystem(disk.dir.path()));
      // The first write is the save of the game before the result's move, the second the
      // result's own.
      faulty.Inject({testing::FileOp::kWriteAt, "MARVOLEN.001", 2});
      testing::DoorSession cut(faulty);
      cut.door.Type("1");
      for (const std::string& key : c.keys) cut.door.Type(key);
      cut.Run([&] { MakeMoveCommand(cut.context); });
      ASSERT_EQ(faulty.failures(), 1) << cut.door.Screen();
    }
    EXPECT_EQ(testing::GameOnDisk(disk.dir, 1).GameOver, 0);
    testing::DoorSession next(*disk.files);
    next.door.Type({"1", ""});
    next.Run([&] { MakeMoveCommand(next.context); });
    EXPECT_EQ(disk.dir.Read("MARVOLEN.SCR"), c.scoreboard + "\r\n-----\r\n");
    EXPECT_EQ(testing::GameOnDisk(disk.dir, 1).GameOver, 1);
    EXPECT_EQ(testing::IndexEntryOnDisk(disk.dir, 1).NextCode, c.code);
    EXPECT_THAT(disk.dir.Read("MARVOLEN.LOG"), HasSubstr("a result whose save was cut off"));
  }
}

// With [rules] draw_offers the computer answers an offer at once, by its search's score.
TEST(ComputerGameEndings, TheComputerAcceptsADrawOnlyWhenItIsNotAhead) {
  struct Case {
    const char* name;
    std::vector<std::string> board;
    int16_t white, blue;
    std::string screen, code;
    bool drawn;
  } cases[] = {
      {"behind",
       {"........", "........", ".W.W....", "........", ".W......", "........", ".....b..",
        "........"},
       3,
       1,
       "THE COMPUTER accepts the draw.  The game is drawn by agreement.",
       "DRW",
       true},
      {"ahead",
       {"........", "........", ".B.B....", "........", ".B......", "........", ".....w..",
        "........"},
       1,
       3,
       "THE COMPUTER declines the draw.  It's your move again.",
       "PL1",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionFixture f;
    f.context.extensions.rules.draw_offers = true;
    GameRecord game = GameInPlay("JOHN DOE", "THE COMPUTER");
    game.board = testing::Picture(c.board);
    game.Player1Pieces = c.white;
    game.Player2Pieces = c.blue;
    testing::WriteGame(f.dir, 1, game);
    testing::WriteIndex(f.dir, {Entry("JOHN DOE", "THE COMPUTER", "PL1")});
    f.dir.Write("MARVOLEN.001.CMP", ComputerSeatText(kSeat));
    f.door.Type({"1", "D", "y", "", ""});
    EXPECT_EQ(f.Run([&] { MakeMoveCommand(f.context); }), -1) << f.door.Screen();
    EXPECT_THAT(f.door.Screen(), HasSubstr(c.screen));
    EXPECT_THAT(f.door.Screen(), Not(HasSubstr("when he/she plays next")));
    const GameRecord saved = testing::GameOnDisk(f.dir, 1);
    EXPECT_EQ(testing::IndexEntryOnDisk(f.dir, 1).NextCode, c.code);
    EXPECT_EQ(saved.GameOver, c.drawn ? 1 : 0);
    // Drawn as the computer, to move, accepted; declined, the caller is to move again.
    EXPECT_EQ(saved.Turn, c.drawn ? kTurnPlayer2 : kTurnPlayer1);
    EXPECT_EQ(saved.MoveCount, 0);
    if (c.drawn) {
      EXPECT_EQ(f.dir.Read("MARVOLEN.SCR"),
                "JOHN DOE and THE COMPUTER (level 4) agreed a draw on 12-20-2026 after 0 "
                "moves!\r\n-----\r\n");
      EXPECT_THAT(f.dir.Read("MARVOLEN.001.END"), HasSubstr("DRAWN 2 0 12-20-2026"));
    } else {
      EXPECT_FALSE(f.dir.Exists("MARVOLEN.SCR"));
      EXPECT_FALSE(f.dir.Exists("MARVOLEN.001.END"));  // no offer waits
    }
  }
}

// One search for both games: in every position of the table, at every level, the computer's move
// in a stored game (after the caller's move, through the door) leaves the board its move in the
// live game leaves.
TEST(ComputerGameSearch, TheStoredGamesMoveIsTheLiveGamesAtEveryLevel) {
  struct Position {
    const char* name;
    std::vector<std::string> board;  // empty: the start position
    std::string move;                // the caller's, a step
  } positions[] = {
      {"the start", {}, "F2-E3"},
      {"a capture to take or leave",
       {".b.b.b.b", "b.b.b.b.", ".b...b.b", "..b.....", "...w....", "w.w...w.", ".w.w.w.w",
        "w.w.w.w."},
       "F6-E7"},
      {"kings in the endgame",
       {"........", "......B.", "........", "..W.....", "........", "B.......", "........",
        "w......."},
       "H0-G1"},
  };
  for (int level = 1; level <= 4; ++level) {
    for (const Position& position : positions) {
      SCOPED_TRACE(std::string(position.name) + " at level " + std::to_string(level));
      GameRecord start = GameInPlay("JOHN DOE", "THE COMPUTER");
      if (!position.board.empty()) start.board = testing::Picture(position.board);
      start.Player1Pieces = start.Player2Pieces = 0;
      for (int column = 0; column < 8; ++column) {
        for (int row = 0; row < 8; ++row) {
          if (start.board.at(column, row) > 0) ++start.Player1Pieces;
          if (start.board.at(column, row) < 0) ++start.Player2Pieces;
        }
      }

      SessionFixture stored;
      testing::WriteGame(stored.dir, 1, start);
      testing::WriteIndex(stored.dir, {Entry("JOHN DOE", "THE COMPUTER", "PL1")});
      stored.dir.Write("MARVOLEN.001.CMP",
                       ComputerSeatText(ComputerSeat{kPlayer2Side, level, "THE COMPUTER"}));
      stored.door.Type({"1", position.move, ""});
      stored.Run([&] { MakeMoveCommand(stored.context); });
      const GameRecord after = testing::GameOnDisk(stored.dir, 1);
      ASSERT_EQ(after.MoveCount, 2) << stored.door.Screen();

      SessionFixture live;
      live.context.game = start;
      live.context.LiveGame = 1;
      live.context.CallerSide = kPlayer1Side;
      const std::vector<Square> path = {*ParseSquare(position.move[0], position.move[1]),
                                        *ParseSquare(position.move[3], position.move[4])};
      ASSERT_EQ(PlayPath(live.context.game, kPlayer1Side, path).refusal, Refusal::kNone);
      LiveGameState state;
      state.level = level;
      ASSERT_EQ(ComputerTurn(live.context, state), ComputerTurnOutcome::kMoved);
      EXPECT_EQ(after.board, live.context.game.board);
    }
  }
}

}  // namespace
}  // namespace marvolen
