// bench_fixture DIR GAMES SCOREBOARD_GAMES: fills DIR with a game directory for the benchmarks:
// MARVOLEN.CFG (both bulletins on), DOOR32.SYS for one colour caller, GAMES game files moved in
// today (so the maintenance run keeps them all) with their index, and a scoreboard of
// SCOREBOARD_GAMES finished games (two lines each). Game 1 is the caller's, who is to move and
// can jump F2-D4 with a piece left to the other side, so "M", "1", "F2-D4" reaches " +TO "; game
// 2 a capture that crowns (C1-A3), game 3 a chain of two (F2-D4, then B6), both the caller's.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "common/dates.h"
#include "common/fields.h"
#include "game/game_index.h"
#include "game/game_record.h"
#include "platform/clock.h"
#include "publish/scoreboard.h"

namespace marvolen {
namespace {

const char* const kNames[] = {"ALICE COOPER",    "BOB DYLAN",   "CAROLE KING", "DAVID BOWIE",
                              "ELLA FITZGERALD", "FRANK ZAPPA", "GRACE SLICK", "HANK WILLIAMS"};

int Run(const std::string& dir, int games, long scoreboard_games) {
  std::ofstream(dir + "/MARVOLEN.CFG", std::ios::binary)
      << "DEFAULT\r\nThe Marvolen Bench BBS\r\nBench\r\nSysop\r\nDEFAULT\r\n100\r\n"
         "MVBULL.ASC\r\nMVBULL.ANS\r\nHello there!\r\n";
  std::ofstream(dir + "/DOOR32.SYS", std::ios::binary)
      << "0\r\n0\r\n38400\r\nBench BBS\r\n1\r\nBench Caller\r\nBench Caller\r\n10\r\n60\r\n1\r\n"
         "1\r\n";
  std::unique_ptr<FileSystem> files = MakePosixFileSystem(dir);
  std::unique_ptr<Clock> clock = MakeSystemClock();
  DateTime now = clock->Now();
  GameTable table;
  for (int number = 1; number <= games && number <= kMaxTableEntries; ++number) {
    GameRecord game;
    SetInitialPosition(game);
    game.Player1Name = kNames[number % 8];
    game.Player2Name = number % 9 == 0 ? kEmptySeat : kNames[(number * 3 + 1) % 8];
    game.Turn = static_cast<int16_t>(number % 9 == 0 ? 0 : 1 + number % 2);
    game.MoveCount = static_cast<int16_t>(number % 9 == 0 ? 0 : number % 40 + 1);
    game.LastMoveTime = LastMoveText(now.date, FormatTime(now.time));
    if (number == 1) {
      game.Player1Name = "BENCH CALLER";
      game.Turn = kTurnPlayer1;
      game.board = Board{};
      game.board.at(2, 2) = kWhiteMan;  // F2
      game.board.at(0, 0) = kWhiteMan;  // H0
      game.board.at(3, 3) = kBlueMan;   // E3
      game.board.at(7, 7) = kBlueMan;   // A7
      game.Player1Pieces = 2;
      game.Player2Pieces = 2;
    } else if (number == 2) {
      // C1-A3 takes B2 and crowns, with E5 left to the other side.
      game.Player1Name = "BENCH CALLER";
      game.Turn = kTurnPlayer1;
      game.board = Board{};
      game.board.at(1, 5) = kWhiteMan;  // C1
      game.board.at(2, 6) = kBlueMan;   // B2
      game.board.at(5, 3) = kBlueMan;   // E5
      game.board.at(1, 1) = kWhiteMan;  // G1
      game.Player1Pieces = 2;
      game.Player2Pieces = 2;
    } else if (number == 3) {
      // F2-D4 takes E3, then B6 takes C5: a chain, with A7 left to the other side.
      game.Player1Name = "BENCH CALLER";
      game.Turn = kTurnPlayer1;
      game.board = Board{};
      game.board.at(2, 2) = kWhiteMan;  // F2
      game.board.at(0, 0) = kWhiteMan;  // H0
      game.board.at(3, 3) = kBlueMan;   // E3
      game.board.at(5, 5) = kBlueMan;   // C5
      game.board.at(7, 7) = kBlueMan;   // A7
      game.Player1Pieces = 2;
      game.Player2Pieces = 3;
    }
    Result<GameFile> file = OpenGameFile(*files, number, GamePurpose::kCreate);
    if (!file || !SaveGameRecord(*file, game)) return 1;
    IndexEntry& entry = table.entry(number);
    entry.PlayerOne = game.Player1Name;
    entry.PlayerTwo = game.Player2Name;
    entry.NextCode = game.Turn == kTurnWaiting   ? kWaitingCode
                     : game.Turn == kTurnPlayer1 ? kPlayer1ToMoveCode
                                                 : kPlayer2ToMoveCode;
    entry.MoveText = " " + std::to_string(game.MoveCount);
    entry.DrawnSide = 1;
    table.count = number;
  }
  if (!ReplaceGameIndex(*files, table)) return 1;
  std::string scoreboard;
  for (long n = 0; n < scoreboard_games; ++n) {
    const char* winner = kNames[n % 8];
    const char* loser = kNames[(n + 3) % 8];
    const ScoreboardResult result{n % 5 == 4 ? ResultKind::kDefault : ResultKind::kWin, winner,
                                  loser, FormatDate4(now.date), static_cast<int>(20 + n % 60)};
    scoreboard += FormatResultLine(result) + "\r\n" + kScoreboardSeparator + "\r\n";
  }
  if (scoreboard_games > 0 && !files->ReplaceFile(kScoreboardFileName, scoreboard)) return 1;
  return 0;
}

}  // namespace
}  // namespace marvolen

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: bench_fixture DIR GAMES SCOREBOARD_GAMES\n");
    return 64;
  }
  return marvolen::Run(argv[1], std::atoi(argv[2]), std::atol(argv[3]));
}
