#include "game/game_history.h"

#include <gtest/gtest.h>

#include "common/fields.h"
#include "tests/support/temp_dir.h"

namespace marvolen {
namespace {

constexpr const char* kHeader = "MARVOLEN HISTORY ALPHA vs BRAVO";

std::string File(const std::string& lines) { return std::string(kHeader) + "\r\n" + lines; }

HistoryTurn Move(int number, int side, std::vector<Square> path) {
  return HistoryTurn{number, side, "12-20-2026", "10:00:00", TurnKind::kMove, std::move(path), ""};
}

TEST(GameHistory, LinesReadBackAsTheTurnsTheyWereWrittenFrom) {
  const std::vector<HistoryTurn> turns = {
      Move(1, 1, {{2, 2}, {3, 3}}),
      Move(2, 2, {{5, 5}, {4, 4}}),
      Move(3, 1, {{3, 3}, {5, 5}, {7, 7}}),
      HistoryTurn{3, 2, "12-21-2026", "23:59:59", TurnKind::kGiveUp, {}, ""},
      HistoryTurn{3, 1, "12-21-2026", "23:59:59", TurnKind::kEvent, {}, "DRAW-OFFERED"},
  };
  std::string text = std::string(kHeader) + "\r\n";
  for (const HistoryTurn& turn : turns) text += FormatHistoryTurn(turn) + "\r\n";
  EXPECT_EQ(FormatHistoryTurn(turns[2]), "3 WHITE 12-20-2026 10:00:00 E3-C5-A7");
  GameHistory history = ParseHistory(text, kHeader, 3);
  EXPECT_EQ(history.turns, turns);
  EXPECT_EQ(history.BadLines, 0);
  EXPECT_FALSE(history.Foreign);
  // LF alone and a last line without its end read the same.
  std::string lf = text;
  for (std::size_t at; (at = lf.find('\r')) != std::string::npos;) lf.erase(at, 1);
  lf.pop_back();
  EXPECT_EQ(ParseHistory(lf, kHeader, 3).turns, turns);
}

TEST(GameHistory, LinesBeyondTheRecordsMoveCountAreNotRead) {
  const std::string text = File(
      "1 WHITE 12-20-2026 10:00:00 F2-E3\r\n"
      "2 BLUE 12-20-2026 10:00:00 C5-D4\r\n"
      "3 WHITE 12-20-2026 10:00:00 G1-F2\r\n");
  GameHistory history = ParseHistory(text, kHeader, 2);
  ASSERT_EQ(history.turns.size(), 2u);
  EXPECT_EQ(history.turns.back().Number, 2);
  EXPECT_EQ(history.BadLines, 0);
  EXPECT_TRUE(ParseHistory(text, kHeader, 0).turns.empty());
}

TEST(GameHistory, AFileOfAnotherGameIsNotRead) {
  for (const std::string& text :
       {std::string("MARVOLEN HISTORY ALPHA vs CHARLIE\r\n1 WHITE 12-20-2026 10:00:00 F2-E3\r\n"),
        std::string("1 WHITE 12-20-2026 10:00:00 F2-E3\r\n"),
        std::string("\x7f"
                    "ELF\x02\x01")}) {
    GameHistory history = ParseHistory(text, kHeader, 10);
    EXPECT_TRUE(history.Foreign);
    EXPECT_TRUE(history.turns.empty());
  }
  EXPECT_FALSE(ParseHistory("", kHeader, 10).Foreign);
}

// Hostile and damaged lines: each is skipped and counted, the good line after it still read.
TEST(GameHistory, UnreadableLinesAreSkippedAndCounted) {
  const std::string good = "5 BLUE 12-20-2026 10:00:00 C5-D4";
  const std::string cases[] = {
      "4 WHITE 12-20-2026 10:00:00 I1-H0",        // a row off the board
      "4 WHITE 12-20-2026 10:00:00 F8-E7",        // a column off the board
      "4 WHITE 12-20-2026 10:00:00 F1-E2",        // light squares
      "4 WHITE 12-20-2026 10:00:00 F2-D2",        // not a diagonal
      "4 WHITE 12-20-2026 10:00:00 F2-C5",        // three squares at once
      "4 WHITE 12-20-2026 10:00:00 F2-E3-C5",     // a step inside a chain
      "4 WHITE 12-20-2026 10:00:00 F2",           // one square
      "4 WHITE 12-20-2026 10:00:00 F2E3",         // no separator
      "4 WHITE 12-20-2026 10:00:00 f2-e3",        // lower case
      "4 GREEN 12-20-2026 10:00:00 F2-E3",        // no such side
      "4 WHITE 2026-12-20 10:00:00 F2-E3",        // a date of another shape
      "4 WHITE 12-20-2026 10.00.00 F2-E3",        // a time of another shape
      "0 WHITE 12-20-2026 10:00:00 F2-E3",        // a move numbered 0
      "-4 WHITE 12-20-2026 10:00:00 F2-E3",       // a sign
      "99999 WHITE 12-20-2026 10:00:00 F2-E3",    // beyond any MoveCount a record holds
      "4 WHITE 12-20-2026 10:00:00 F2-E3 extra",  // a field too many
      "4 WHITE 12-20-2026 10:00",                 // cut short by a crash
      "4 WHITE 12-20-2026 10:00:00 GIVE_UP",      // not a word of capitals and "-"
      "4 WHITE 12-20-2026 10:00:00 " + std::string(200, 'A'),  // too long
      "4 WHITE 12-20-2026 10:00:00 " + std::string(21, 'D'),   // a word wider than any event
      "4 WHITE 12-20-2026 10:00:00 B0-D2-B4-D6-B4-D2-B0-D2-B4-D6-B4-D2-B0-D2",  // 13 captures
      std::string("4 WHITE 12-20-2026 10:00:00 F2-E3\0", 34),                   // a NUL byte
      "\x1b[2J\x1b[31m\xff\xfe\x80",        // terminal escapes, binary
      "6 WHITE 12-20-2026 10:00:00 F2-E3",  // out of order: after move 5 below
  };
  for (const std::string& bad : cases) {
    SCOPED_TRACE(bad);
    const bool after = bad.rfind("6 ", 0) == 0;
    const std::string text =
        after ? File(good + "\r\n6 WHITE 12-20-2026 10:00:00 F2-E3\r\n" + bad + "\r\n")
              : File("3 WHITE 12-20-2026 10:00:00 F2-E3\r\n" + bad + "\r\n" + good + "\r\n");
    GameHistory history = ParseHistory(text, kHeader, 100);
    EXPECT_EQ(history.BadLines, 1);
    ASSERT_EQ(history.turns.size(), 2u);
  }
  // A repeated move number is a line out of order.
  GameHistory repeated = ParseHistory(
      File(good + "\r\n" + good + "\r\n5 BLUE 12-20-2026 10:00:00 GAVE-UP\r\n"), kHeader, 5);
  EXPECT_EQ(repeated.BadLines, 1);
  EXPECT_EQ(repeated.turns.size(), 2u);
}

// A write cut off by a kill or a full disk leaves a last line without its end: the next append
// starts a line of its own, so only the torn line is lost (skipped and counted) and every turn
// after it reads.
TEST(GameHistory, AnAppendAfterATornLineStartsANewLine) {
  const std::string one = "1 WHITE 12-20-2026 10:00:00 F2-E3\r\n";
  const std::string two = "2 BLUE 12-20-2026 10:00:00 C5-D4\r\n";
  const std::string header = std::string(kHeader) + "\r\n";
  struct Case {
    const char* what;
    std::string before;  // the file before the append; "-": none
    std::vector<int> read;
    int bad_lines;
  } cases[] = {
      {"no file", "-", {3, 4}, 0},
      {"an empty file", "", {3, 4}, 0},
      {"whole lines", header + one + two, {1, 2, 3, 4}, 0},
      {"a line cut inside", header + one + two.substr(0, 20), {1, 3, 4}, 1},
      {"a line cut after one character", header + one + "2", {1, 3, 4}, 1},
      {"a line without its line end",
       header + one + two.substr(0, two.size() - 2),
       {1, 2, 3, 4},
       0},
      {"a line without its LF", header + one + two.substr(0, two.size() - 1), {1, 2, 3, 4}, 0},
      {"the first line without its line end", kHeader, {3, 4}, 0},
      {"the first line cut inside", header.substr(0, 20), {3, 4}, 0},
  };
  GameRecord game;
  ResetGameRecord(game);
  game.Player1Name = "ALPHA";
  game.Player2Name = "BRAVO";
  game.MoveCount = 4;
  const std::vector<HistoryTurn> turns = {Move(3, 1, {{2, 2}, {3, 3}}),
                                          Move(4, 2, {{5, 5}, {4, 4}})};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    std::unique_ptr<FileSystem> files = MakePosixFileSystem(dir.path());
    if (c.before != "-") dir.Write("MARVOLEN.007.HIS", c.before);
    Result<HistoryAppend> appended = AppendHistory(*files, 7, game, turns);
    ASSERT_TRUE(appended.ok()) << appended.error().detail;
    EXPECT_EQ(*appended, HistoryAppend::kAppended);
    const std::string after = dir.Read("MARVOLEN.007.HIS");
    EXPECT_EQ(after.substr(after.size() - 2), "\r\n");
    Result<GameHistory> history = LoadHistory(*files, 7, game);
    ASSERT_TRUE(history.ok());
    std::vector<int> read;
    for (const HistoryTurn& turn : history->turns) read.push_back(turn.Number);
    EXPECT_EQ(read, c.read) << PrintableText(after);
    EXPECT_EQ(history->BadLines, c.bad_lines);
    EXPECT_FALSE(history->Foreign);
    // The next visit's append is whole again.
    ASSERT_TRUE(AppendHistory(*files, 7, game, {Move(4, 2, {{5, 5}, {4, 4}})}).ok());
    EXPECT_EQ(dir.Read("MARVOLEN.007.HIS"), after + FormatHistoryTurn(turns[1]) + "\r\n");
  }
}

Board BoardOf(std::initializer_list<std::pair<Square, int16_t>> pieces) {
  Board board;
  for (const auto& [square, value] : pieces) board.at(square.column, square.row) = value;
  return board;
}

// The door's own rules: no compulsory capture, a man's first step or jump forwards only, later
// jumps of a chain in any direction, a man crowned the moment it lands on the far row.
TEST(GameHistory, MovesAreReplayedUnderTheDoorsRules) {
  struct Case {
    const char* name;
    Board before;
    HistoryTurn turn;
    bool ok;
    Board after;
    int captured;
  } cases[] = {
      {"white step", BoardOf({{{2, 2}, kWhiteMan}}), Move(1, 1, {{2, 2}, {3, 3}}), true,
       BoardOf({{{3, 3}, kWhiteMan}}), 0},
      {"white man backwards",
       BoardOf({{{3, 3}, kWhiteMan}}),
       Move(1, 1, {{3, 3}, {2, 2}}),
       false,
       {},
       0},
      {"blue man backwards",
       BoardOf({{{4, 4}, kBlueMan}}),
       Move(1, 2, {{4, 4}, {5, 5}}),
       false,
       {},
       0},
      {"king backwards", BoardOf({{{3, 3}, kWhiteKing}}), Move(1, 1, {{3, 3}, {2, 2}}), true,
       BoardOf({{{2, 2}, kWhiteKing}}), 0},
      {"not own piece", BoardOf({{{2, 2}, kBlueMan}}), Move(1, 1, {{2, 2}, {3, 3}}), false, {}, 0},
      {"empty start", Board{}, Move(1, 1, {{2, 2}, {3, 3}}), false, {}, 0},
      {"landing taken",
       BoardOf({{{2, 2}, kWhiteMan}, {{3, 3}, kBlueMan}}),
       Move(1, 1, {{2, 2}, {3, 3}}),
       false,
       {},
       0},
      {"jump over nothing",
       BoardOf({{{2, 2}, kWhiteMan}}),
       Move(1, 1, {{2, 2}, {4, 4}}),
       false,
       {},
       0},
      {"jump over own",
       BoardOf({{{2, 2}, kWhiteMan}, {{3, 3}, kWhiteMan}}),
       Move(1, 1, {{2, 2}, {4, 4}}),
       false,
       {},
       0},
      {"chain back over two",
       BoardOf({{{2, 2}, kWhiteMan}, {{3, 3}, kBlueMan}, {{5, 3}, kBlueMan}}),
       Move(1, 1, {{2, 2}, {4, 4}, {6, 2}}), true, BoardOf({{{6, 2}, kWhiteMan}}), 2},
      {"crowned in the chain goes on as a king",
       BoardOf({{{4, 2}, kBlueMan}, {{3, 1}, kWhiteMan}, {{1, 1}, kWhiteMan}}),
       Move(1, 2, {{4, 2}, {2, 0}, {0, 2}}), true, BoardOf({{{0, 2}, kBlueKing}}), 2},
      {"blue crowned", BoardOf({{{2, 2}, kBlueMan}, {{1, 1}, kWhiteMan}}),
       Move(1, 2, {{2, 2}, {0, 0}}), true, BoardOf({{{0, 0}, kBlueKing}}), 1},
      {"blue crowned by a step", BoardOf({{{1, 1}, kBlueMan}}), Move(1, 2, {{1, 1}, {0, 0}}), true,
       BoardOf({{{0, 0}, kBlueKing}}), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board = c.before;
    int captured = 0;
    EXPECT_EQ(ApplyHistoryMove(board, c.turn, &captured), c.ok);
    EXPECT_EQ(board, c.ok ? c.after : c.before);
    EXPECT_EQ(captured, c.captured);
  }
}

}  // namespace
}  // namespace marvolen
