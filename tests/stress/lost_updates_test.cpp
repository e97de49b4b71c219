// Lost updates: door nodes (separate processes on one directory, each running the real
// make-a-move command for a scripted caller) make moves in all on a few games at once. Every
// move a node saved must be in its game's MoveCount, every record must be whole and every index
// entry must describe its game. The negative control runs the same nodes with every lock granted
// and must lose moves.
#include <gtest/gtest.h>

#include <iostream>
#include <set>
#include <sstream>
#include <string>

#include "play/make_move.h"
#include "tests/support/stress_node.h"
#include "tests/support/temp_dir.h"

namespace marvolen {
namespace {

using testing::AuditDirectory;
using testing::NodeVisit;
using testing::TempDir;

// Each game has one king a side, far apart, shuffling between two squares, so moves never run
// out and nothing is ever captured: white H0 <-> G1, blue H6 <-> G7.
struct Shuffle {
  const char* there;
  const char* back;
};
constexpr Shuffle kWhite{"H0-G1", "G1-H0"};
constexpr Shuffle kBlue{"H6-G7", "G7-H6"};

struct Size {
  int nodes;
  int moves;
  int games;
};

void WriteGames(const TempDir& dir, int games) {
  std::string index;
  for (int number = 1; number <= games; ++number) {
    GameRecord game;
    ResetGameRecord(game);
    game.Player1Name = "EAST SIDE";
    game.Player2Name = "WEST SIDE";
    game.Turn = 1;
    game.Player1Pieces = 1;
    game.Player2Pieces = 1;
    game.LastMoveTime = "12-19-26 09:00:00";
    game.board.at(0, 0) = kWhiteKing;
    game.board.at(6, 0) = kBlueKing;
    dir.Write(GameFileName(number), PackGameRecord(game));
    index += PackIndexEntry(IndexEntry{"EAST SIDE", "WEST SIDE", "PL1", "0", 1});
  }
  dir.Write(kIndexFileName, index);
}

struct Outcome {
  int made = 0;      // moves the nodes saved
  int recorded = 0;  // the MoveCounts of the games, added up
  int damaged = 0;
  int mismatched = 0;
  int cut_off = 0;  // entries left one save behind by a call that the retry limit ended
};

// A call whose record was saved and that the error report then ended (the index lock stayed
// held by other nodes through all its retries, which virtual pauses use up at once) leaves its
// game's entry one save behind until the game's next save, as a call dropped there would.
bool EndedAfterItsSave(const std::string& screen) {
  std::size_t saved = screen.rfind("Saving your game information .");
  return saved != std::string::npos && screen.find("Error # ", saved) != std::string::npos;
}

// Node i plays the east side (player 1) when i is even, the west side otherwise, on a game
// picked at random each visit, until it has saved its share of the moves (or, when moves go
// missing and its side can no longer move, until its visits run out).
Outcome Play(const Size& size, bool locks) {
  TempDir dir;
  WriteGames(dir, size.games);
  const int share = size.moves / size.nodes;
  std::vector<std::string> results = testing::RunForked(size.nodes, [&](int node) {
    std::unique_ptr<FileSystem> files = MakePosixFileSystem(dir.path());
    if (!locks) files = std::make_unique<testing::NoLockFileSystem>(std::move(files));
    const bool east = node % 2 == 0;
    const Shuffle& shuffle = east ? kWhite : kBlue;
    SeededRandom pick(static_cast<uint64_t>(node) + 7);
    int made = 0;
    std::string cut_off;  // the games of calls that ended after their save
    for (int visit = 0; visit < share * 40 && made < share; ++visit) {
      int number = 1 + pick.NextBelow(size.games);
      NodeVisit call(*files, east ? "EAST" : "WEST", "SIDE",
                     {std::to_string(number), shuffle.there, shuffle.back, ""},
                     static_cast<uint64_t>(visit));
      call.Run([](DoorContext& context) { MakeMoveCommand(context); });
      made +=
          static_cast<int>(testing::CountOf(call.door.Screen(), "Saving your game information ."));
      if (EndedAfterItsSave(call.door.Screen())) cut_off += " " + std::to_string(number);
    }
    return std::to_string(made) + cut_off;
  });
  Outcome outcome;
  std::set<int> cut_off_games;
  for (const std::string& result : results) {
    std::istringstream words(result);
    int made = 0;
    words >> made;
    outcome.made += made;
    for (int number = 0; words >> number;) cut_off_games.insert(number);
  }
  std::unique_ptr<FileSystem> files = MakePosixFileSystem(dir.path());
  testing::Audit audit = AuditDirectory(*files);
  for (const auto& [number, game] : audit.games) outcome.recorded += game.MoveCount;
  outcome.damaged = static_cast<int>(audit.damaged.size()) +
                    (static_cast<int>(audit.games.size()) == size.games ? 0 : 1);
  for (int number : audit.mismatched) outcome.cut_off += cut_off_games.count(number) ? 1 : 0;
  outcome.mismatched = static_cast<int>(audit.mismatches.size()) - outcome.cut_off +
                       (audit.index_count == size.games && audit.index_whole ? 0 : 1);
  for (const std::string& line : audit.mismatches) std::cout << "  " << line << "\n";
  return outcome;
}

Size RunSize() { return testing::LongRun() ? Size{16, 5000, 8} : Size{8, 240, 4}; }

TEST(LostUpdates, EveryMoveSavedIsInItsGame) {
  const Size size = RunSize();
  Outcome outcome = Play(size, true);
  std::cout << "lost updates: " << outcome.made - outcome.recorded << " of " << outcome.made
            << " moves (" << size.nodes << " processes, " << size.games << " games); corrupted "
            << "records: " << outcome.damaged
            << "; index entries not matching: " << outcome.mismatched << " (and " << outcome.cut_off
            << " a save behind after a call cut off by the retry "
            << "limit)\n";
  EXPECT_GT(outcome.made, size.moves * 9 / 10);
  EXPECT_EQ(outcome.made, outcome.recorded);
  EXPECT_EQ(outcome.damaged, 0);
  EXPECT_EQ(outcome.mismatched, 0);
}

TEST(LostUpdates, NegativeControlWithoutLocksLosesMoves) {
  // A lost move needs two nodes inside one game at once; on a machine with few cores one short
  // round may not bring that about, so up to ten rounds are run.
  const Size size = RunSize();
  Outcome outcome;
  int rounds = 0;
  while (outcome.made == outcome.recorded && rounds < 10) {
    outcome = Play(size, false);
    ++rounds;
  }
  std::cout << "lost updates without locks: " << outcome.made - outcome.recorded << " of "
            << outcome.made << " moves lost; index entries not matching: " << outcome.mismatched
            << " (round " << rounds << ")\n";
  EXPECT_GT(outcome.made, outcome.recorded);
}

}  // namespace
}  // namespace marvolen
