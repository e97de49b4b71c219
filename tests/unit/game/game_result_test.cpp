#include "game/game_result.h"

#include <gtest/gtest.h>

#include "common/file_names.h"
#include "common/game_file_name.h"
#include "game/computer_seat.h"
#include "tests/support/temp_dir.h"

namespace marvolen {
namespace {

// F2 and H0 WHITE, E3 the last BLUE piece: F2-D4 takes it (a win at move 40).
GameRecord LastPieceToTake() {
  GameRecord game;
  ResetGameRecord(game);
  game.Player1Name = "ALPHA";
  game.Player2Name = "BRAVO";
  game.board.at(2, 2) = kWhiteMan;
  game.board.at(0, 0) = kWhiteMan;
  game.board.at(3, 3) = kBlueMan;
  game.Turn = 1;
  game.MoveCount = 40;
  game.Player1Pieces = 2;
  game.Player2Pieces = 1;
  game.LastMoveTime = "12-01-26 09:00:00";
  return game;
}

EndingLine Line(EndingWord word, int side, int moves, std::vector<Square> path = {}) {
  return EndingLine{word, side, moves, "12-20-2026", "10:00:00", 0, std::move(path)};
}

// What a result's ending line makes of the record it was decided for, the record a cut-off save
// would have written (the move of a win played again), and the scoreboard line it stands for.
TEST(GameResult, EachResultFinishesItsRecordAndNamesItsLine) {
  const std::vector<Square> take = {{2, 2}, {4, 4}};  // F2-D4
  GameRecord won = LastPieceToTake();
  ASSERT_TRUE(PlayPath(won, kPlayer1Side, take).won);
  // With no_move_loses, a step that leaves BLUE's one man (G7, its square ahead H6 taken, no jump
  // off the board) no move: F2-E3.
  GameRecord blocking;
  ResetGameRecord(blocking);
  blocking.Player1Name = "ALPHA";
  blocking.Player2Name = "BRAVO";
  blocking.board.at(7, 1) = kBlueMan;
  blocking.board.at(6, 0) = kWhiteMan;
  blocking.board.at(2, 2) = kWhiteMan;
  blocking.Turn = 1;
  blocking.MoveCount = 7;
  blocking.Player1Pieces = 2;
  blocking.Player2Pieces = 1;
  blocking.LastMoveTime = "12-01-26 09:00:00";
  const std::vector<Square> block = {{2, 2}, {3, 3}};

  struct Case {
    const char* what;
    GameRecord game;
    EndingLine line;
    bool fits;
    int16_t turn, moves;
    std::string last_move;
    std::optional<std::string> score;
  } cases[] = {
      {"a win by the last capture", LastPieceToTake(), Line(EndingWord::kWon, 1, 40, take), true, 2,
       41, "12-20-26 10:00:00", "ALPHA beat BRAVO on 12-20-2026 in 40 moves!"},
      {"a win whose move takes nothing", LastPieceToTake(),
       Line(EndingWord::kWon, 1, 40, {{0, 0}, {1, 1}}), false, 0, 0, "", std::nullopt},
      {"a win by a move that leaves no move", blocking, Line(EndingWord::kWon, 1, 7, block), true,
       2, 8, "12-20-26 10:00:00", "ALPHA beat BRAVO on 12-20-2026 in 7 moves!"},
      {"a give-up after the visit's move", LastPieceToTake(),
       Line(EndingWord::kGaveUp, 1, 40, {{0, 0}, {1, 1}}), true, 4, 41, "12-20-26 10:00:00",
       "BRAVO won the game Vs. ALPHA by default on 12-20-2026"},
      {"a draw keeps its last move's time", LastPieceToTake(), Line(EndingWord::kDrawn, 1, 40),
       true, 1, 40, "12-01-26 09:00:00",
       "ALPHA and BRAVO agreed a draw on 12-20-2026 after 40 moves!"},
      {"a loss on time", LastPieceToTake(), Line(EndingWord::kTime, 1, 40), true, 1, 40,
       "12-20-26 10:00:00", "BRAVO beat ALPHA on time on 12-20-2026 after 40 moves!"},
      {"a blocked side", LastPieceToTake(), Line(EndingWord::kBlocked, 1, 40), true, 1, 40,
       "12-20-26 10:00:00", "BRAVO beat ALPHA on 12-20-2026 in 39 moves!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<GameRecord> after = RecordAfterResult(c.game, c.line);
    ASSERT_EQ(after.has_value(), c.fits);
    if (!after) continue;
    EXPECT_EQ(after->GameOver, 1);
    EXPECT_EQ(after->Turn, c.turn);
    EXPECT_EQ(after->MoveCount, c.moves);
    EXPECT_EQ(after->LastMoveTime, c.last_move);
    const std::optional<ScoreboardResult> score = ResultScore(c.line, c.game);
    ASSERT_EQ(score.has_value(), c.score.has_value());
    if (score) {
      EXPECT_EQ(FormatResultLine(*score), *c.score);
    }
  }
  // A give-up while nobody has joined has no line.
  GameRecord waiting = LastPieceToTake();
  waiting.Player2Name = kEmptySeat;
  EXPECT_FALSE(ResultScore(Line(EndingWord::kGaveUp, 1, 40), waiting).has_value());
}

// A game against the computer names its seat with its level in the line, whichever side it holds,
// so that the Hall of Fame and the ratings tell its levels apart; a game of two callers, or one
// whose seat file does not fit it (damaged: nobody plays the seat), keeps the record's names.
TEST(GameResult, TheComputersSeatIsNamedWithItsLevel) {
  testing::TempDir dir;
  std::unique_ptr<FileSystem> files = MakePosixFileSystem(dir.path());
  GameRecord game = LastPieceToTake();
  game.Player2Name = "THE COMPUTER";
  ASSERT_TRUE(SaveComputerSeat(*files, 1, ComputerSeat{kPlayer2Side, 3, "THE COMPUTER"}));
  EXPECT_EQ(GameResultNames(*files, 1, game), (ResultNames{"ALPHA", "THE COMPUTER (level 3)"}));
  GameRecord first = game;
  first.Player1Name = "HAL";
  first.Player2Name = "ALPHA";
  ASSERT_TRUE(SaveComputerSeat(*files, 2, ComputerSeat{kPlayer1Side, 1, "HAL"}));
  EXPECT_EQ(GameResultNames(*files, 2, first), (ResultNames{"HAL (level 1)", "ALPHA"}));
  EXPECT_EQ(GameResultNames(*files, 3, game), (ResultNames{"ALPHA", "THE COMPUTER"}));
  dir.Write(GameSideFileName(4, kComputerSuffix), "MARVOLEN COMPUTER SOMEONE ELSE\r\n");
  EXPECT_EQ(GameResultNames(*files, 4, game), (ResultNames{"ALPHA", "THE COMPUTER"}));

  // The result decided between the record names alone says the level too.
  dir.Write(GameFileName(1), PackGameRecord(game));
  EndingLine won = Line(EndingWord::kWon, 1, 40, {{2, 2}, {4, 4}});
  ASSERT_TRUE(DecideResult(*files, 1, game, won));
  EXPECT_EQ(dir.Read(kScoreboardFileName),
            "ALPHA beat THE COMPUTER (level 3) on 12-20-2026 in 40 moves!\r\n-----\r\n");
}

// A league game's result between the names its callers pass in, decided once: made again before
// its save (a toss killed there applies its packet again) it stands as first decided, and the
// line an earlier game between the same two players left the same day is never taken for its
// own. The finish of its cut-off save names them so too and saves what the fit adds.
TEST(GameResult, AResultStandsAsFirstDecidedUntilItsSave) {
  testing::TempDir dir;
  std::unique_ptr<FileSystem> files = MakePosixFileSystem(dir.path());
  const GameRecord game = LastPieceToTake();
  dir.Write(GameFileName(1), PackGameRecord(game));
  const ResultNames names{"ALPHA", "BRAVO@Far BBS"};
  const std::string line = "ALPHA beat BRAVO@Far BBS on 12-20-2026 in 40 moves!\r\n-----\r\n";
  dir.Write(kScoreboardFileName, line);  // an earlier game's

  EndingLine first = Line(EndingWord::kWon, 1, 40, {{2, 2}, {4, 4}});
  ASSERT_TRUE(DecideResult(*files, 1, game, names, first));
  EXPECT_EQ(first.From, static_cast<int64_t>(line.size()));
  EXPECT_EQ(dir.Read(kScoreboardFileName), line + line);
  const std::string ending = dir.Read(GameSideFileName(1, kEndingSuffix));

  EndingLine again = Line(EndingWord::kWon, 1, 40, {{2, 2}, {4, 4}});
  again.Time = "11:30:00";
  ASSERT_TRUE(DecideResult(*files, 1, game, names, again));
  EXPECT_EQ(again, first) << "the decision stands: its size, date and time";
  EXPECT_EQ(dir.Read(GameSideFileName(1, kEndingSuffix)), ending);
  EXPECT_EQ(dir.Read(kScoreboardFileName), line + line);

  Result<GameFile> file = OpenGameFile(*files, 1, GamePurpose::kPlay);
  ASSERT_TRUE(file);
  GameRecord loaded = game;
  FinishOptions options;
  options.names = names;
  options.fit = [](GameRecord& record) { record.Player1Message = "Good game"; };
  Result<std::optional<FinishedResult>> finished =
      FinishUnsavedResult(*files, *file, 1, loaded, options);
  file->Close();
  ASSERT_TRUE(finished);
  ASSERT_TRUE(finished->has_value());
  EXPECT_FALSE((*finished)->written);
  EXPECT_EQ(FinishedResultLog(1, **finished),
            "MARVOLEN.001: a result whose save was cut off is finished (ALPHA beat BRAVO@Far BBS "
            "on 12-20-2026 in 40 moves!, its line was there)");
  EXPECT_EQ(dir.Read(kScoreboardFileName), line + line);
  const Result<GameRecord> saved = UnpackGameRecord(dir.Read(GameFileName(1)));
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->GameOver, 1);
  EXPECT_EQ(saved->Player1Message, "Good game");
  EXPECT_FALSE(dir.Exists(GameSideFileName(1, kEndingSuffix)));
}

}  // namespace
}  // namespace marvolen
