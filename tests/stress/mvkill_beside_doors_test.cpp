// mvkill beside doors: door nodes (forked processes running the real begin, join and make-a-move
// commands for scripted callers) begin, join, move and give up games while the real mvkill runs
// again and again. Every caller name that begins a game is unique, so a game is known by its
// player one whatever number the renumbering gives it. After a last mvkill run: the game files
// are numbered 1..n without gaps, each index entry k describes MARVOLEN.k, no game is there
// twice, every game begun and not given up is there with exactly the moves its players saved,
// no game given up is left, no begin the door refused left a game, and the bulletin lists the
// same games under the same numbers.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "common/dates.h"
#include "common/file_names.h"
#include "lobby/begin_game.h"
#include "lobby/join_game.h"
#include "platform/clock.h"
#include "play/make_move.h"
#include "tests/support/door_process.h"
#include "tests/support/lobby_files.h"
#include "tests/support/stress_node.h"
#include "tests/support/temp_dir.h"

namespace marvolen {
namespace {

using ::testing::HasSubstr;
using testing::NodeVisit;
using testing::TempDir;

constexpr const char* kConfig =
    "DEFAULT\r\nThe Stress BBS\r\nStress\r\nSysop\r\nDEFAULT\r\n100\r\nMVBULL.ASC\r\nNULL\r\n";

// A plain step for `side` (1 white, 2 blue) on `board`, as typed ("F2-E3"); empty when none.
std::string AnyStep(const Board& board, int side) {
  const int sign = side == 1 ? 1 : -1;
  for (int column = 0; column < 8; ++column) {
    for (int row = 0; row < 8; ++row) {
      int16_t piece = board.at(column, row);
      if (piece * sign <= 0) continue;
      const bool king = piece == 2 || piece == -2;
      for (int dc : {-1, 1}) {
        for (int dr : {-1, 1}) {
          if (!king && dr != sign) continue;
          int c = column + dc;
          int r = row + dr;
          if (!Board::OnBoard(c, r) || board.at(c, r) != kEmpty) continue;
          return std::string{RowLetter(row), static_cast<char>('0' + column), '-', RowLetter(r),
                             static_cast<char>('0' + c)};
        }
      }
    }
  }
  return "";
}

// How a begin ended, as its caller saw it. The door shows "Saving your game information ."
// before it takes the index's lock; a begin that saved its game shows nothing after that but
// the dots of its lock retries. Every refusal says so after it: the game's number held by
// another process ("Sorry, somebody is already in that game" - an mvkill run that found a door
// holding a lock probes each game's byte in turn, and may hold the new game's byte for that
// moment), no room, or no lock on the index. A call cut off by an error report may or may not
// have saved the game (the record is written before the index entry).
enum class BeginEnd { kSaved, kRefused, kCutOff };

BeginEnd EndOfBegin(const std::string& screen, bool ended) {
  if (!ended) return BeginEnd::kCutOff;
  const std::string saving = "Saving your game information .";
  std::size_t at = screen.rfind(saving);
  if (at == std::string::npos) return BeginEnd::kRefused;
  for (char c : screen.substr(at + saving.size())) {
    if (c != '.' && c != ' ' && c != '\r' && c != '\n') return BeginEnd::kRefused;
  }
  return BeginEnd::kSaved;
}

// One of the caller's games where it is this caller's turn, found by looking at the files as
// they are now (they may change before the door opens the game, which the door then answers).
struct Seat {
  int number = 0;
  std::string first, last, player_one;
  int side = 0;
  GameRecord game;
};

bool FindSeat(FileSystem& files, const std::set<std::string>& names, SeededRandom& pick,
              Seat& seat) {
  std::vector<Seat> seats;
  for (int number = 1; number <= 40; ++number) {
    Result<std::string> bytes = files.ReadFile(GameFileName(number));
    if (!bytes) continue;
    Result<GameRecord> game = UnpackGameRecord(*bytes);
    if (!game || game->GameOver != 0 || game->Turn == 0) continue;
    const std::string& mover = game->Turn == 1 ? game->Player1Name : game->Player2Name;
    if (names.count(mover) == 0) continue;
    Seat found;
    found.number = number;
    found.first = mover.substr(0, mover.find(' '));
    found.last = mover.substr(mover.find(' ') + 1);
    found.player_one = game->Player1Name;
    found.side = game->Turn;
    found.game = *game;
    seats.push_back(found);
  }
  if (seats.empty()) return false;
  seat = seats[static_cast<std::size_t>(pick.NextBelow(static_cast<int>(seats.size())))];
  return true;
}

// Node `node`'s visits; its report is one line per event: "B name" for a begin that saved its
// game, "R name" for a begin the door refused, "M player-one" for a saved move, "G player-one"
// for a saved give-up.
// The door's retries for a held lock pass in virtual time, in no time at all; a node whose visit
// met one waits, for real, until nobody holds the index's byte of the lock file (an mvkill run
// holds it for its whole run, a begin or a save while it writes the index).
void WaitWhileTheIndexIsHeld(const std::string& dir) {
  int fd = ::open((dir + "/" + kLockFileName).c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return;
  struct flock shared {};
  shared.l_type = F_RDLCK;
  shared.l_whence = SEEK_SET;
  shared.l_start = 0;
  shared.l_len = 1;
  (void)::fcntl(fd, F_OFD_SETLKW, &shared);
  ::close(fd);  // the shared lock goes with the descriptor
}

// Node `node`'s own game, in play from the start, both of whose players call from that node, so
// the node always has a move to make until the game is given up.
std::string OwnPlayer(int node, int seat) {
  return "N" + std::to_string(node) + (seat == 1 ? " WHITE" : " BLUE");
}

// Each visit that got through (met no lock held by a run) writes one byte to `progress`.
// The node's first visit is a move, made again until it is saved, so every node saves a move
// however the runs and the other nodes' visits fall.
std::string RunNode(const std::string& dir, int node, int visits, bool locks, int progress) {
  std::unique_ptr<FileSystem> files = MakePosixFileSystem(dir);
  if (!locks) files = std::make_unique<testing::NoLockFileSystem>(std::move(files));
  SeededRandom pick(static_cast<uint64_t>(node) * 31 + 5);
  const std::string first = "N" + std::to_string(node);
  // every name this node has called under
  std::set<std::string> names = {OwnPlayer(node, 1), OwnPlayer(node, 2)};
  bool moved = false;
  std::ostringstream report;
  int begun = 0;
  int joined = 0;
  // A visit that met a game or the index held (mostly by an mvkill run, which holds every lock
  // for its whole run) is made again, so the nodes get their work done however much of the time
  // the runs take on a busy machine; the attempts are bounded all the same.
  auto held = [](const NodeVisit& call) {
    const std::string screen = call.door.Screen();
    return screen.find("Sorry, somebody is already in that game") != std::string::npos ||
           screen.find("Error # 70 ") != std::string::npos;
  };
  auto got_through = [progress] {
    const char byte = 'v';
    (void)!::write(progress, &byte, 1);  // a full pipe only drops a byte of progress
  };
  for (int visit = 0, attempts = 0; visit < visits && attempts < visits * 20; ++visit, ++attempts) {
    int action = moved ? pick.NextBelow(10) : 4;
    uint64_t seed = static_cast<uint64_t>(node * 100000 + visit);
    if (action < 1 || (action < 2 && visit % 3 == 0)) {
      std::string last = "G" + std::to_string(++begun);
      names.insert(first + " " + last);
      NodeVisit call(*files, first, last, {"", "", ""}, seed);
      bool ended = call.Run([](DoorContext& context) { BeginGameCommand(context); });
      if (held(call)) {
        --visit;
        WaitWhileTheIndexIsHeld(dir);
      } else {
        got_through();
      }
      switch (EndOfBegin(call.door.Screen(), ended)) {
        case BeginEnd::kSaved: report << "B " << first << " " << last << "\n"; break;
        case BeginEnd::kRefused: report << "R " << first << " " << last << "\n"; break;
        case BeginEnd::kCutOff: break;
      }
    } else if (action < 4) {
      std::string last = "J" + std::to_string(++joined);
      names.insert(first + " " + last);
      NodeVisit call(*files, first, last, {"Y", "", ""}, seed);
      // The index through the door's own load, so that one held by a run is retried and
      // reported as it would be, not read as a folder with no games to join.
      call.Run([](DoorContext& context) {
        context.LoadIndex(kSectionJoin, context.table);
        JoinGameCommand(context);
      });
      if (held(call)) {
        --visit;
        WaitWhileTheIndexIsHeld(dir);
      } else {
        got_through();
      }
    } else {
      Seat seat;
      const bool give_up = action == 9;
      std::string step;
      if (FindSeat(*files, names, pick, seat)) step = AnyStep(seat.game.board, seat.side);
      if (step.empty() && (!give_up || seat.number == 0)) {
        if (!moved) --visit;  // its own game is in play, and has a step: looked at mid-change
        continue;
      }
      std::vector<std::string> script = {std::to_string(seat.number)};
      if (give_up) {
        script.insert(script.end(), {"G", "Y", ""});
      } else {
        script.insert(script.end(), {step, "", ""});
      }
      NodeVisit call(*files, seat.first, seat.last, script, seed);
      call.Run([](DoorContext& context) { MakeMoveCommand(context); });
      if (held(call)) {
        --visit;
        WaitWhileTheIndexIsHeld(dir);
      } else {
        got_through();
      }
      if (call.door.Screen().find("Saving your game information .") == std::string::npos) {
        if (!moved && !held(call)) --visit;  // the first move is made again until it is saved
        continue;
      }
      if (!give_up) moved = true;
      // The door names the game it opened on its board and in its record; only a save of the
      // game that was looked at counts for it (another of this caller's games may have taken the
      // number since).
      if (call.context.game.Player1Name != seat.player_one) {
        report << "? " << call.context.game.Player1Name << "\n";
      }
      report << (give_up ? "G " : "M ") << call.context.game.Player1Name << "\n";
    }
  }
  return report.str();
}

struct Verdict {
  int games = 0;
  int moves = 0;
  int mvkill_runs = 0;
  int begun = 0;    // begins that saved their game
  int refused = 0;  // begins the door refused (a held number, no room)
  int given_up = 0;
  std::vector<std::string> faults;
};

Verdict RunBeside(int nodes, int visits, bool locks) {
  TempDir dir;
  dir.Write("MARVOLEN.CFG", kConfig);
  // A game nobody plays, so no run ever ends as one with no games (its pauses would hold the
  // lock long enough for every door's retries to run out).
  // Its last move is today's, so the real mvkill never finds it idle, whatever the date.
  GameRecord seed = testing::GameInPlay("SEED PLAYER", "OTHER PLAYER");
  seed.LastMoveTime = LastMoveText(MakeSystemClock()->Now().date, "09:00:00");
  testing::WriteGame(dir, 1, seed);
  std::string index = PackIndexEntry(IndexEntry{"SEED PLAYER", "OTHER PLAYER", "PL1", "0", 2});
  for (int node = 0; node < nodes; ++node) {
    GameRecord own = testing::GameInPlayToday(OwnPlayer(node, 1), OwnPlayer(node, 2));
    testing::WriteGame(dir, node + 2, own);
    index += PackIndexEntry(IndexEntry{own.Player1Name, own.Player2Name, "PL1", "0", 2});
  }
  dir.Write(kIndexFileName, index);
  Verdict verdict;
  // The runs go on while the nodes work, but a run starts only after the nodes have got some
  // visits through since the one before: back to back, runs that sync as they go hold every
  // lock nearly all the time on a busy machine, and the nodes' visits would only meet held locks.
  int progress[2];
  if (::pipe2(progress, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "no pipe";
    return verdict;
  }
  ::fcntl(progress[1], F_SETFL, O_NONBLOCK);
  constexpr int kVisitsBetweenRuns = 12;
  int visits_through = 0;
  std::vector<std::string> reports = testing::RunForkedWhile(
      nodes, [&](int node) { return RunNode(dir.path(), node, visits, locks, progress[1]); },
      [&] {
        pollfd ready{progress[0], POLLIN, 0};
        if (::poll(&ready, 1, 100) > 0) {
          char bytes[256];
          ssize_t n = ::read(progress[0], bytes, sizeof bytes);
          if (n > 0) visits_through += static_cast<int>(n);
        }
        if (visits_through < kVisitsBetweenRuns) return;
        visits_through = 0;
        testing::RunToEnd(dir.path(), {testing::kMvkillProgram});
        ++verdict.mvkill_runs;
      });
  ::close(progress[0]);
  ::close(progress[1]);
  testing::Finished last = testing::RunToEnd(dir.path(), {testing::kMvkillProgram});
  ++verdict.mvkill_runs;

  std::set<std::string> begun;  // the nodes' own games are there from the start
  for (int node = 0; node < nodes; ++node) begun.insert(OwnPlayer(node, 1));
  std::set<std::string> refused;
  std::set<std::string> given_up;
  std::map<std::string, int> moves;
  for (const std::string& report : reports) {
    std::istringstream lines(report);
    std::string line;
    while (std::getline(lines, line)) {
      std::string name = line.substr(2);
      if (line[0] == 'B') begun.insert(name);
      if (line[0] == 'R') refused.insert(name);
      if (line[0] == 'G') given_up.insert(name);
      if (line[0] == 'M') ++moves[name];
      if (line[0] == 'M') ++verdict.moves;
    }
  }
  verdict.begun = static_cast<int>(begun.size()) - nodes;
  verdict.refused = static_cast<int>(refused.size());
  verdict.given_up = static_cast<int>(given_up.size());

  std::unique_ptr<FileSystem> files = MakePosixFileSystem(dir.path());
  testing::Audit audit = testing::AuditDirectory(*files);
  verdict.games = static_cast<int>(audit.games.size());
  auto fault = [&](const std::string& text) { verdict.faults.push_back(text); };
  for (const std::string& damaged : audit.damaged) fault("damaged " + damaged);
  for (const std::string& mismatch : audit.mismatches) fault(mismatch);
  if (audit.highest != verdict.games) fault("game numbers have gaps");
  if (audit.index_count != verdict.games || !audit.index_whole) {
    fault("index has " + std::to_string(audit.index_count) + " entries for " +
          std::to_string(verdict.games) + " games");
  }
  std::set<std::string> present;
  std::string bulletin = dir.Read("MVBULL.ASC");
  for (const auto& [number, game] : audit.games) {
    const std::string& name = game.Player1Name;
    if (!present.insert(name).second) fault(name + "'s game is there twice");
    if (given_up.count(name) != 0) fault(name + "'s game was given up but is still there");
    if (refused.count(name) != 0) fault(name + "'s begin was refused but left a game");
    if (moves[name] != game.MoveCount) {
      fault(name + "'s game has " + std::to_string(game.MoveCount) + " moves, its players saved " +
            std::to_string(moves[name]));
    }
    std::string number_text = std::to_string(number);
    std::string row = "\r\n" + std::string(3 - number_text.size(), ' ') + number_text + " " + name;
    if (bulletin.find(row) == std::string::npos) fault("the bulletin has no row " + row.substr(2));
  }
  for (const std::string& name : begun) {
    if (given_up.count(name) == 0 && present.count(name) == 0) fault(name + "'s game is lost");
  }
  if (bulletin.size() < 2 || bulletin.substr(bulletin.size() - 2) != "\r\n") {
    fault("the bulletin is not whole");
  }
  if (last.status != 0) fault("the last mvkill run ended with " + std::to_string(last.status));
  return verdict;
}

int Visits() { return testing::LongRun() ? 3000 : 400; }
constexpr int kNodes = 6;

TEST(MvkillBesideDoors, NoGameIsLostDuplicatedOrMisnumbered) {
  Verdict verdict = RunBeside(kNodes, Visits(), true);
  for (const std::string& fault : verdict.faults) ADD_FAILURE() << fault;
  std::cout << "mvkill beside doors: " << verdict.faults.size() << " faults after "
            << verdict.mvkill_runs << " mvkill runs (" << verdict.begun << " games begun, "
            << verdict.refused << " begins refused, " << verdict.given_up << " given up, "
            << verdict.moves << " moves, " << verdict.games << " games kept)\n";
  EXPECT_GT(verdict.mvkill_runs, 2);
  // Each node's first visit is a move in its own game, made again until it is saved.
  EXPECT_GE(verdict.moves, kNodes);
}

// The audit counts a begin as begun only when the door saved its game. An mvkill run that
// starts while a door holds a lock takes no lock of its own for the run, but probes each game's
// byte in turn; a begin that meets the new game's byte held in that moment is refused ("Sorry,
// somebody is already in that game") with nothing written, and its caller is told so. Counted
// as begun, such a begin read as a lost game on a busy machine. An index held for a whole run
// ends the call with the error report.
TEST(MvkillBesideDoors, ABeginRefusedForAHeldNumberIsNotCountedAsBegun) {
  TempDir dir;
  dir.Write("MARVOLEN.CFG", kConfig);
  testing::WriteGame(dir, 1, testing::GameInPlayToday("SEED PLAYER", "OTHER PLAYER"));
  dir.Write(kIndexFileName,
            PackIndexEntry(IndexEntry{"SEED PLAYER", "OTHER PLAYER", "PL1", "0", 2}));
  std::unique_ptr<FileSystem> files = MakePosixFileSystem(dir.path());
  std::unique_ptr<FileSystem> run = MakePosixFileSystem(dir.path());
  auto begin = [&](const std::string& last, BeginEnd expected, const std::string& shown) {
    SCOPED_TRACE(last);
    NodeVisit call(*files, "N0", last, {"", "", ""}, 1);
    const bool ended = call.Run([](DoorContext& context) { BeginGameCommand(context); });
    EXPECT_THAT(call.door.Screen(), HasSubstr(shown));
    EXPECT_EQ(EndOfBegin(call.door.Screen(), ended), expected) << call.door.Screen();
  };
  {
    // As the run's probe of game 2 holds it.
    Result<std::unique_ptr<FileLock>> probe = run->TryLock(2, 1, LockKind::kExclusive);
    ASSERT_TRUE(probe.ok());
    begin("G1", BeginEnd::kRefused, "Sorry, somebody is already in that game");
    EXPECT_FALSE(dir.Exists(GameFileName(2)));
  }
  begin("G2", BeginEnd::kSaved, "Saving your game information .");
  EXPECT_EQ(testing::GameOnDisk(dir, 2).Player1Name, "N0 G2");
  {
    // As a run holds every lock.
    Result<std::unique_ptr<FileLock>> whole = run->TryLock(0, kAllLockBytes, LockKind::kExclusive);
    ASSERT_TRUE(whole.ok());
    begin("G3", BeginEnd::kCutOff, "Error # 70 ");
    EXPECT_FALSE(dir.Exists(GameFileName(3)));
  }
}

TEST(MvkillBesideDoors, NegativeControlDoorsWithoutLocksLoseOrMisnumberGames) {
  // Without locks a fault needs an mvkill run to meet a door at the wrong moment; on a busy
  // machine one short round may not bring that about, so up to ten rounds are run.
  Verdict verdict;
  int rounds = 0;
  while (verdict.faults.empty() && rounds < 10) {
    verdict = RunBeside(kNodes, Visits(), false);
    ++rounds;
  }
  std::cout << "mvkill beside doors without locks: " << verdict.faults.size() << " faults after "
            << verdict.mvkill_runs << " mvkill runs (round " << rounds << ")\n";
  for (std::size_t i = 0; i < verdict.faults.size() && i < 3; ++i) {
    std::cout << "  " << verdict.faults[i] << "\n";
  }
  EXPECT_GT(verdict.faults.size(), 0u);
}

}  // namespace
}  // namespace marvolen
