// kill -9: the real marvo34 and mvkill are killed with SIGKILL at chosen moments of their saves,
// begins, joins, bulletin writes (the quit command) and maintenance runs. After every kill each
// game file is a whole 362-byte record (the old one or the new one), each bulletin is whole and
// the index is complete. "Complete" after a killed door means: one entry per game file, each
// naming its file's players (a move killed between its record and its entry leaves the entry a
// move behind until the game's next save or mvkill run, and a join killed between its record and
// its entry leaves the entry still waiting for the second player until player one's first move or
// the next mvkill run), except that a begin killed between saving
// its new game and writing the game's entry leaves that one game (the last number) without an
// entry; the next begin finds the file, does not write over it and asks for a maintenance run, and
// the next mvkill run lists it. A begin killed between making the file and writing the record
// leaves it empty: the next begin writes over it and the next mvkill run deletes it. After a killed
// mvkill run the files may be partly renumbered under the old index; the next run puts them in
// order. After a last, unkilled mvkill run everything agrees.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>

#include <chrono>
#include <iostream>
#include <set>
#include <sstream>
#include <string>

#include "game/game_ending.h"
#include "game/game_history.h"
#include "game/game_result.h"
#include "tests/support/door_process.h"
#include "tests/support/lobby_files.h"
#include "tests/support/stress_node.h"
#include "tests/support/temp_dir.h"

using ::testing::HasSubstr;

namespace marvolen {
namespace {

using testing::TempDir;

constexpr const char* kConfig =
    "DEFAULT\r\nThe Kill BBS\r\nKill\r\nSysop\r\nDEFAULT\r\n100\r\nMVBULL.ASC\r\nMVBULL.ANS\r\n";
constexpr const char* kNames[] = {"ALICE ONE", "BOB TWO", "CAROL THREE", "DAVE FOUR"};

// A plain step for the side to move in `game`, as typed; empty when none.
std::string AnyStep(const GameRecord& game) {
  const int sign = game.Turn == 1 ? 1 : -1;
  for (int column = 0; column < 8; ++column) {
    for (int row = 0; row < 8; ++row) {
      int16_t piece = game.board.at(column, row);
      if (piece * sign <= 0) continue;
      const bool king = piece == 2 || piece == -2;
      for (int dc : {-1, 1}) {
        for (int dr : {-1, 1}) {
          if (!king && dr != sign) continue;
          if (!Board::OnBoard(column + dc, row + dr)) continue;
          if (game.board.at(column + dc, row + dr) != kEmpty) continue;
          return std::string{RowLetter(row), static_cast<char>('0' + column), '-',
                             RowLetter(row + dr), static_cast<char>('0' + column + dc)};
        }
      }
    }
  }
  return "";
}

// The keys of one call that does `action`: begin, join, move or quit (the bulletins); with
// `give_ups`, a quit call gives up a game in play now and then instead.
std::string CallKeys(FileSystem& files, int action, std::string& name, SeededRandom& pick,
                     bool give_ups = false, bool draws = false) {
  // With draw offers: the side to move of a game in play offers a draw, or answers the offer
  // that waits for him (yes or no).
  if (draws && action == 3 && pick.NextBelow(3) != 0) {
    for (int number = 1; number <= 100; ++number) {
      Result<std::string> bytes = files.ReadFile(GameFileName(number));
      if (!bytes) break;
      Result<GameRecord> game = UnpackGameRecord(*bytes);
      if (!game || game->GameOver != 0 || game->Turn == 0 || pick.NextBelow(3) == 0) continue;
      name = game->Turn == 1 ? game->Player1Name : game->Player2Name;
      Result<std::string> text = files.ReadFile(GameSideFileName(number, kEndingSuffix));
      const GameEnding ending = ReadEnding(text ? *text : std::string(), *game);
      const std::string open = "\r\rM\r" + std::to_string(number) + "\r";
      if (ending.OfferBy == OtherSide(SideFromNumber(game->Turn))) {
        return open + (pick.NextBelow(2) == 0 ? "Y" : "N") + "\r\r\rQ\r";
      }
      return open + "D\rY\r\r\rQ\r";
    }
  }
  if (give_ups && action == 3 && pick.NextBelow(2) == 0) {
    for (int number = 1; number <= 100; ++number) {
      Result<std::string> bytes = files.ReadFile(GameFileName(number));
      if (!bytes) break;
      Result<GameRecord> game = UnpackGameRecord(*bytes);
      if (!game || game->GameOver != 0 || game->Turn == 0 || pick.NextBelow(3) == 0) continue;
      name = pick.NextBelow(2) == 0 ? game->Player1Name : game->Player2Name;
      return "\r\rM\r" + std::to_string(number) + "\rG\rY\r\r\rQ\r";
    }
  }
  if (action == 2) {
    for (int number = 1; number <= 100; ++number) {
      Result<std::string> bytes = files.ReadFile(GameFileName(number));
      if (!bytes) break;
      Result<GameRecord> game = UnpackGameRecord(*bytes);
      if (!game || game->GameOver != 0 || game->Turn == 0 || pick.NextBelow(3) == 0) continue;
      std::string step = AnyStep(*game);
      if (step.empty()) continue;
      name = game->Turn == 1 ? game->Player1Name : game->Player2Name;
      return "\r\rM\r" + std::to_string(number) + "\r" + step + "\r\r\rQ\r";
    }
  }
  if (action == 0) return "\r\rB\r\r\rQ\r";
  if (action == 1) return "\r\rJ\rY\r\r\rQ\r";
  return "\r\rQ\r";
}

// The web page is written too, after the two bulletins, by Q and by every mvkill run.
constexpr const char* kWebPage = "MVWEB.HTM";
constexpr const char* kExtensions = "[web]\r\nhtml_bulletin = MVWEB.HTM\r\n";

const char* kDoorMoments[] = {"Command? ", "Saving", "information .", "Thanks", "Goobye"};
const char* kDrawMoments[] = {"offers a draw", "Saving", "information .", "Thanks", "Offer your"};
const char* kMvkillMoments[] = {"Searching", "Time to Delete", "Renaming", "Bulletin", "Index"};

bool BulletinWhole(const TempDir& dir, const std::string& name) {
  std::unique_ptr<FileSystem> files = MakePosixFileSystem(dir.path());
  Result<std::string> bytes = files->ReadFile(name);
  if (!bytes) return true;  // not written yet
  return bytes->size() > 2 && bytes->substr(bytes->size() - 2) == "\r\n" &&
         bytes->find("Fame") != std::string::npos;
}

// The web page is whole when it ends as the page writer ends it.
bool PageWhole(const TempDir& dir) {
  std::unique_ptr<FileSystem> files = MakePosixFileSystem(dir.path());
  Result<std::string> bytes = files->ReadFile(kWebPage);
  if (!bytes) return true;  // not written yet
  return bytes->rfind("<!DOCTYPE html>", 0) == 0 && bytes->size() > 8 &&
         bytes->substr(bytes->size() - 8) == "</html>\n";
}

struct Tally {
  int kills = 0;
  int faults = 0;
  int orphans = 0;  // kills that left a begun game without its entry
  int mvkill_kills = 0;
  int games = 0;            // after the last run
  int unwritten = 0;        // kills that left a begun game's file empty
  int behind = 0;           // checks that found an entry a move behind its record
  int joins_behind = 0;     // checks that found an entry still waiting for a player who has joined
  int histories = 0;        // history files beside their games, over all checks
  int whole_histories = 0;  // of those, histories holding the whole game, replayed to its board
  int lone_histories = 0;   // history files without a game, over all checks
  int archived = 0;         // games in the archive after the last run
  int endings = 0;          // ending files beside their games, over all checks
  int drawn = 0;            // of those, games drawn by agreement
  int offers = 0;           // of those, offers waiting for an answer
};

// With draw offers: every ending file beside a game is that game's and every line of it whole;
// the results agree with the scoreboard both ways: every game finished by a draw or a win has
// exactly one line of its kind and players (and moves) among those the calls added, and every
// such line is a finished game's, or that of a game whose result is decided and its save cut off
// (the next open finishes it); the audit of the index sees an entry "DRW" for any game that is
// not drawn by its record and ending file.
std::vector<std::string> AuditEndings(FileSystem& files, const testing::Audit& audit,
                                      Tally& tally) {
  std::vector<std::string> faults;
  // The lines the calls added: every whole result but the scoreboard's first one.
  std::multiset<std::string> added;
  {
    Result<std::string> scoreboard = files.ReadFile("MARVOLEN.SCR");
    std::istringstream text(scoreboard ? *scoreboard : std::string());
    bool first = true;
    for (std::string line; std::getline(text, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!ParseResultLine(line)) continue;
      if (!first) added.insert(line);
      first = false;
    }
  }
  struct Owner {
    std::string line;  // the line the game's result says
    bool finished;     // saved finished, else decided with its save cut off
    std::string where;
  };
  std::vector<Owner> owners;
  for (const auto& [number, game] : audit.games) {
    Result<std::string> text = files.ReadFile(GameSideFileName(number, kEndingSuffix));
    const std::string where = GameSideFileName(number, kEndingSuffix) + " beside " +
                              game.Player1Name + " vs " + game.Player2Name + ": ";
    const GameEnding ending = text ? ReadEnding(*text, game) : GameEnding{};
    if (text) {
      ++tally.endings;
      if (ending.Foreign) faults.push_back(where + "names another game");
      if (ending.BadLines != 0) faults.push_back(where + "has lines cut short");
      if (ending.OfferBy != 0) ++tally.offers;
    }
    if (ending.Result == GameResult::kDrawn) ++tally.drawn;
    const std::string& loser = game.Turn == 1 ? game.Player1Name : game.Player2Name;
    const std::string& winner = game.Turn == 1 ? game.Player2Name : game.Player1Name;
    if (ending.Unsaved && IsResultWord(ending.Unsaved->Word)) {
      const EndingLine& decided = *ending.Unsaved;
      if (const std::optional<ScoreboardResult> score = ResultScore(decided, game)) {
        owners.push_back({FormatResultLine(*score), false, where});
      }
    } else if (ending.Result == GameResult::kDrawn) {
      owners.push_back(
          {game.Player1Name + " and " + game.Player2Name + " agreed a draw on ", true, where});
    } else if (game.GameOver == 1 && (game.Turn == 1 || game.Turn == 2) &&
               ending.Result == GameResult::kClassic) {
      owners.push_back({winner + " beat " + loser + " on ", true, where});
    }
  }
  // A finished game's line is matched by its players and kind, the date left aside; a decided
  // one's by its whole line.
  auto take = [&](const Owner& owner) {
    for (auto it = added.begin(); it != added.end(); ++it) {
      const bool match = owner.finished ? it->rfind(owner.line, 0) == 0 &&
                                              it->find(" on time on ") == std::string::npos
                                        : *it == owner.line;
      if (match) {
        added.erase(it);
        return true;
      }
    }
    return false;
  };
  for (const Owner& owner : owners) {
    if (!owner.finished) continue;
    if (!take(owner)) faults.push_back(owner.where + "finished without its scoreboard line");
  }
  for (const Owner& owner : owners) {
    if (!owner.finished) (void)take(owner);
  }
  for (const std::string& line : added) {
    faults.push_back("the scoreboard line \"" + line + "\" belongs to no game that says so");
  }
  return faults;
}

// With the history kept: every history file that stands beside a game file is that game's: its
// first line names the game's players, it claims no move the record lacks, its moves from the
// first on are ones the board allowed, and a history holding every move replays to the record's
// board. Returns what is wrong, one line each.
std::vector<std::string> AuditHistories(FileSystem& files, const testing::Audit& audit,
                                        Tally& tally) {
  std::vector<std::string> faults;
  for (int number = 1; number <= kMaxGameNumber; ++number) {
    Result<std::string> text = files.ReadFile(GameSideFileName(number, kHistorySuffix));
    if (!text) continue;
    auto found = audit.games.find(number);
    if (found == audit.games.end()) {
      ++tally.lone_histories;
      continue;
    }
    ++tally.histories;
    const GameRecord& game = found->second;
    const std::string where = GameSideFileName(number, kHistorySuffix) + " beside " +
                              game.Player1Name + " vs " + game.Player2Name + ": ";
    const GameHistory all = ParseHistory(*text, HistoryHeader(game), 32767);
    if (all.Foreign) {
      faults.push_back(where + "names another game");
      continue;
    }
    Board board;
    {
      GameRecord start;
      SetInitialPosition(start);
      board = start.board;
    }
    int replayed = 0;
    bool in_step = true;
    for (const HistoryTurn& turn : all.turns) {
      if (turn.Number > game.MoveCount) {
        faults.push_back(where + "claims move " + std::to_string(turn.Number) + " of " +
                         std::to_string(game.MoveCount));
        break;
      }
      if (turn.Kind != TurnKind::kMove || !in_step) continue;
      if (turn.Number != replayed + 1) {
        in_step = false;  // a line lost to a kill: the rest cannot be replayed
        continue;
      }
      if (!ApplyHistoryMove(board, turn)) {
        faults.push_back(where + "move " + std::to_string(turn.Number) + " does not fit the board");
        break;
      }
      ++replayed;
    }
    if (in_step && replayed == game.MoveCount) {
      ++tally.whole_histories;
      if (board != game.board) {
        faults.push_back(where + "its moves do not give the record's board");
      }
    }
  }
  return faults;
}

// A random moment shortly after the one waited for: the processor is given up to the others
// (the process to be killed among them) for up to 2 ms. Bounded by the clock, not by a count of
// yields: on a busy machine each yield can cost a whole time slice, and 3,000 of them a round
// made a run of the test take minutes.
void Spin(SeededRandom& pick) {
  const auto until =
      std::chrono::steady_clock::now() + std::chrono::microseconds(pick.NextBelow(2000));
  while (std::chrono::steady_clock::now() < until) sched_yield();
}

Tally KillAgainAndAgain(int kills, bool keep_history = false, bool draws = false) {
  TempDir dir;
  dir.Write("MARVOLEN.CFG", kConfig);
  // The web page is written on every Q and run, with the history's marks when it is kept.
  dir.Write("MARVOLEN.INI",
            std::string(kExtensions) +
                (keep_history ? "[history]\r\nkeep = yes\r\narchive = MARVOLEN.PDN\r\n" : "") +
                (draws ? "[rules]\r\ndraw_offers = yes\r\n" : ""));
  dir.Write("MARVOLEN.SCR", "ALICE ONE beat BOB TWO on 12-01-2026 in 9 moves!\r\n-----\r\n");
  std::unique_ptr<FileSystem> files = MakePosixFileSystem(dir.path());
  SeededRandom pick(2026);
  Tally tally;
  bool renumbering_pending = false;
  for (int round = 0; round < kills; ++round) {
    const bool maintenance = pick.NextBelow(5) == 0;
    if (maintenance) {
      testing::ChildProcess run(dir.path(), {testing::kMvkillProgram});
      run.WaitFor(kMvkillMoments[pick.NextBelow(5)], 1, std::chrono::seconds(5));
      Spin(pick);
      run.Kill(SIGKILL);
      ++tally.mvkill_kills;
      renumbering_pending = true;
    } else {
      std::string name = kNames[pick.NextBelow(4)];
      std::string keys = CallKeys(*files, pick.NextBelow(4), name, pick, keep_history, draws);
      testing::DoorProcess door(dir.path(), name, 1 + round % 4);
      door.Type(keys);
      const char* moment = (draws ? kDrawMoments : kDoorMoments)[pick.NextBelow(5)];
      door.WaitFor(moment, 1 + pick.NextBelow(2), std::chrono::seconds(5));
      Spin(pick);
      door.Kill(SIGKILL);
    }
    ++tally.kills;

    testing::Audit audit = testing::AuditDirectory(*files);
    // A begin killed between making its file and writing the record leaves that file empty; the
    // next begin writes over it and the next mvkill run deletes it.
    const std::string unwritten = GameFileName(audit.index_count + 1) + " (0 bytes)";
    if (audit.damaged.size() == 1 && audit.damaged.front() == unwritten) {
      audit.damaged.clear();
      audit.highest = audit.index_count;
      ++tally.unwritten;
    }
    int faults = static_cast<int>(audit.damaged.size());
    for (const std::string& damaged : audit.damaged) {
      ADD_FAILURE() << "round " << round << ": " << damaged;
    }
    for (const char* bulletin : {"MVBULL.ASC", "MVBULL.ANS"}) {
      if (!BulletinWhole(dir, bulletin)) {
        ++faults;
        ADD_FAILURE() << "round " << round << ": " << bulletin << " is not whole";
      }
    }
    if (!PageWhole(dir)) {
      ++faults;
      ADD_FAILURE() << "round " << round << ": " << kWebPage << " is not whole";
    }
    if (!renumbering_pending) {
      const int games = static_cast<int>(audit.games.size());
      const bool orphan = audit.index_count + 1 == games && audit.highest == games;
      if (orphan) ++tally.orphans;
      // A move killed between saving its record and writing its entry leaves that entry one
      // move behind (its next code and move count); the next save of the game, or the next
      // mvkill run, brings it up to date. The entry still names the game's players.
      // A join killed the same way leaves its entry still waiting for the player who joined.
      const int joins_behind = audit.joins_behind;
      if (joins_behind != 0) ++tally.joins_behind;
      if (audit.mismatches.size() >
          static_cast<std::size_t>(audit.misnamed) + static_cast<std::size_t>(joins_behind)) {
        ++tally.behind;
      }
      if (audit.misnamed != 0 || !audit.index_whole || (audit.index_count != games && !orphan) ||
          audit.highest != games) {
        ++faults;
        ADD_FAILURE() << "round " << round << ": index of " << audit.index_count << " for " << games
                      << " games"
                      << (audit.mismatches.empty() ? "" : "; " + audit.mismatches.front());
      }
    }
    // The histories as they stand beside the games just audited.
    if (keep_history) {
      for (const std::string& fault : AuditHistories(*files, audit, tally)) {
        ++faults;
        ADD_FAILURE() << "round " << round << ": " << fault;
      }
    }
    if (draws) {
      for (const std::string& fault : AuditEndings(*files, audit, tally)) {
        ++faults;
        ADD_FAILURE() << "round " << round << ": " << fault;
      }
    }
    // A run that is not killed puts everything in order again.
    if (renumbering_pending && pick.NextBelow(3) == 0) {
      testing::RunToEnd(dir.path(), {testing::kMvkillProgram});
      renumbering_pending = false;
    }
    tally.faults += faults;
  }
  testing::Finished last = testing::RunToEnd(dir.path(), {testing::kMvkillProgram});
  testing::Audit audit = testing::AuditDirectory(*files);
  const int games = static_cast<int>(audit.games.size());
  tally.games = games;
  if (last.status != 0 || !audit.damaged.empty() || !audit.mismatches.empty() ||
      audit.index_count != games || audit.highest != games) {
    ++tally.faults;
    ADD_FAILURE() << "after the last run: index of " << audit.index_count << " for " << games
                  << " games, status " << last.status << "\n"
                  << last.output;
  }
  if (keep_history) {
    for (const std::string& fault : AuditHistories(*files, audit, tally)) {
      ++tally.faults;
      ADD_FAILURE() << "after the last run: " << fault;
    }
    const std::string archive = dir.Read("MARVOLEN.PDN");
    for (std::size_t at = archive.find("[Event "); at != std::string::npos;
         at = archive.find("[Event ", at + 1)) {
      ++tally.archived;
    }
  }
  if (draws) {
    for (const std::string& fault : AuditEndings(*files, audit, tally)) {
      ++tally.faults;
      ADD_FAILURE() << "after the last run: " << fault;
    }
  }
  return tally;
}

TEST(KillNine, EveryFileIsWholeAfterEachKill) {
  Tally tally = KillAgainAndAgain(testing::LongRun() ? 2000 : 50);
  std::cout << "kill -9: " << tally.faults << " damaged or incomplete files after " << tally.kills
            << " kills (" << tally.mvkill_kills << " of mvkill; " << tally.orphans
            << " times a begun game awaited its entry, " << tally.unwritten
            << " times its file was still empty, " << tally.behind
            << " checks found an entry a move behind, " << tally.joins_behind
            << " an entry a join behind; " << tally.games << " games kept)\n";
  EXPECT_EQ(tally.faults, 0);
}

// The same kills with the history kept and give-ups among the calls: besides everything above,
// no history file ever stands beside a game it does not belong to.
TEST(KillNine, WithTheHistoryKeptNoHistoryStandsBesideTheWrongGame) {
  Tally tally = KillAgainAndAgain(testing::LongRun() ? 2000 : 50, true);
  std::cout << "kill -9 with history: " << tally.faults << " faults after " << tally.kills
            << " kills (" << tally.mvkill_kills << " of mvkill); " << tally.histories
            << " history checks beside their games, " << tally.whole_histories
            << " of them whole and replayed to the board, " << tally.lone_histories
            << " without a game; " << tally.archived << " games archived, " << tally.games
            << " kept\n";
  EXPECT_EQ(tally.faults, 0);
  EXPECT_GT(tally.histories, 0);
}

// The same kills with draw offers among the calls, offered, accepted and declined: besides
// everything above, no game is ever both drawn and in play, no ending file stands beside another
// game, and every index entry that says "DRW" is a drawn game's.
TEST(KillNine, WithDrawOffersNoGameIsBothDrawnAndInPlay) {
  Tally tally = KillAgainAndAgain(testing::LongRun() ? 2000 : 60, false, true);
  std::cout << "kill -9 with draw offers: " << tally.faults << " faults after " << tally.kills
            << " kills (" << tally.mvkill_kills << " of mvkill); " << tally.endings
            << " ending checks beside their games, " << tally.drawn << " of drawn games, "
            << tally.offers << " of offers waiting; " << tally.games << " games kept\n";
  EXPECT_EQ(tally.faults, 0);
  EXPECT_GT(tally.endings, 0);
}

TEST(KillNine, AnEmptyFileOfAKilledBeginIsDeletedByTheNextRun) {
  TempDir dir;
  dir.Write("MARVOLEN.CFG", kConfig);
  testing::WriteGame(dir, 1, testing::NewGame("ALICE ONE"));
  dir.Write(GameFileName(2), "");
  testing::WriteGame(dir, 3, testing::NewGame("BOB TWO"));
  testing::Finished run = testing::RunToEnd(dir.path(), {testing::kMvkillProgram});
  EXPECT_EQ(run.status, 0) << run.output;
  std::unique_ptr<FileSystem> files = MakePosixFileSystem(dir.path());
  testing::Audit audit = testing::AuditDirectory(*files);
  EXPECT_TRUE(audit.damaged.empty());
  ASSERT_EQ(audit.games.size(), 2u);
  EXPECT_EQ(audit.games[2].Player1Name, "BOB TWO");
  EXPECT_EQ(audit.index_count, 2);
  EXPECT_TRUE(audit.mismatches.empty());
  EXPECT_THAT(dir.Read("MARVOLEN.LOG"), HasSubstr("MARVOLEN.002 toggled for deletion: EMPTY FILE"));
}

// A join killed between saving its record and writing its entry leaves the entry still waiting
// for the second player; player one's first move writes the entry from the record again. An
// entry naming another player altogether is still seen as misnamed.
TEST(KillNine, AJoinLeftAStepBehindIsCaughtUpByTheFirstMove) {
  TempDir dir;
  dir.Write("MARVOLEN.CFG", kConfig);
  const GameRecord game = testing::GameInPlay("ALICE ONE", "CAROL THREE");
  testing::WriteGame(dir, 1, game);
  testing::WriteGame(dir, 2, game);
  dir.Write(kIndexFileName, PackIndexEntry(IndexEntry{"ALICE ONE", "**", "---", "0", 2}) +
                                PackIndexEntry(IndexEntry{"ALICE ONE", "BOB TWO", "PL1", "0", 2}));
  std::unique_ptr<FileSystem> files = MakePosixFileSystem(dir.path());
  testing::Audit before = testing::AuditDirectory(*files);
  EXPECT_EQ(before.joins_behind, 1);
  EXPECT_EQ(before.misnamed, 1);
  EXPECT_EQ(before.mismatched, (std::set<int>{1, 2}));

  testing::DoorProcess door(dir.path(), "ALICE ONE", 1);
  door.Type("\r\rM\r1\r" + AnyStep(game) + "\r\r\rQ\r");
  EXPECT_EQ(door.Finish(), 0) << door.output();
  testing::Audit after = testing::AuditDirectory(*files);
  EXPECT_EQ(after.joins_behind, 0);
  EXPECT_EQ(after.mismatched, (std::set<int>{2}));
  EXPECT_EQ(after.games[1].MoveCount, 1);
}

// A real door killed by the kernel between a win's scoreboard line and its save (at its first
// pwrite, the record's): the game is still in play on the disk with its one line; the next visit,
// by the loser, finishes it with that line and no second, and the winner cannot win it again.
TEST(KillNine, AWinKilledBetweenItsLineAndItsSaveIsFinishedByTheNextVisit) {
  TempDir dir;
  dir.Write("MARVOLEN.CFG", kConfig);
  GameRecord game = testing::GameInPlayToday("ALICE ONE", "BOB TWO");
  game.board = Board{};
  game.board.at(2, 2) = kWhiteMan;  // F2
  game.board.at(0, 0) = kWhiteMan;  // H0
  game.board.at(3, 3) = kBlueMan;   // E3
  game.MoveCount = 40;
  game.Player1Pieces = 2;
  game.Player2Pieces = 1;
  testing::WriteGame(dir, 1, game);
  testing::WriteIndex(dir, {testing::Entry("ALICE ONE", "BOB TWO", "PL1", " 40", 1)});
  {
    testing::DoorProcess door(dir.path(), "ALICE ONE", 1, testing::KernelKill::kAtFirstPwrite);
    door.Type("\r\rM\r1\rF2-D4\r\r\r\rQ\r");
    EXPECT_EQ(door.Finish(), 128 + SIGSYS) << door.output();
  }
  // (What the door had not yet sent went with it; its log line did not.)
  EXPECT_THAT(dir.Read("MARVOLEN.LOG"), HasSubstr("Caller just won the Game!"));
  const std::string line = dir.Read("MARVOLEN.SCR");
  const std::optional<ScoreboardResult> result = ParseResultLine(line.substr(0, line.find("\r\n")));
  ASSERT_TRUE(result.has_value()) << line;
  EXPECT_EQ(line.substr(line.find("\r\n")), "\r\n-----\r\n") << "one line";
  EXPECT_EQ(result->kind, ResultKind::kWin);
  EXPECT_EQ(result->first + " / " + result->second, "ALICE ONE / BOB TWO");
  EXPECT_EQ(result->moves, 40);
  std::unique_ptr<FileSystem> files = MakePosixFileSystem(dir.path());
  EXPECT_EQ(testing::AuditDirectory(*files).games[1], game) << "the save was killed";

  testing::DoorProcess next(dir.path(), "BOB TWO", 2);
  next.Type("\r\rM\r1\r\r\rQ\r");
  EXPECT_EQ(next.Finish(), 0) << next.output();
  const testing::Audit audit = testing::AuditDirectory(*files);
  EXPECT_EQ(audit.games.at(1).GameOver, 1);
  EXPECT_EQ(audit.games.at(1).MoveCount, 41);
  EXPECT_EQ(audit.games.at(1).Player2Pieces, 0);
  EXPECT_TRUE(audit.mismatches.empty()) << audit.mismatches.front();
  EXPECT_THAT(dir.Read("MARVOLEN.LOG"), HasSubstr("a result whose save was cut off is finished"));
  // The winner tries the same win again: the game is over.
  testing::DoorProcess again(dir.path(), "ALICE ONE", 3);
  again.Type("\r\rM\r1\rF2-D4\r\r\r\rQ\r");
  EXPECT_EQ(again.Finish(), 0) << again.output();
  EXPECT_EQ(dir.Read("MARVOLEN.SCR"), line);
}

// Negative control: the audit does see a record torn the way a write without one pwrite, or a
// bulletin written in place, would leave them.
TEST(KillNine, NegativeControlTornFilesAreSeen) {
  TempDir dir;
  dir.Write(GameFileName(1), PackGameRecord(testing::NewGame("**")).substr(0, 200));
  dir.Write(kIndexFileName, PackIndexEntry(IndexEntry{"**", "**", "---", "0", 2}));
  dir.Write("MVBULL.ASC", "Games in progress\r\n  1 ALICE ONE");
  std::unique_ptr<FileSystem> files = MakePosixFileSystem(dir.path());
  testing::Audit audit = testing::AuditDirectory(*files);
  EXPECT_EQ(audit.damaged.size(), 1u);
  EXPECT_FALSE(BulletinWhole(dir, "MVBULL.ASC"));
  dir.Write(kWebPage, "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=");
  EXPECT_FALSE(PageWhole(dir));
}

// Negative control: the history audit does see another game's history beside a game, even one of
// the same two players, and a history claiming a move its record lacks.
TEST(KillNine, NegativeControlAHistoryBesideTheWrongGameIsSeen) {
  TempDir dir;
  GameRecord game = testing::GameInPlay("ALICE ONE", "BOB TWO");
  game.board.at(2, 2) = kEmpty;  // F2-E3 played
  game.board.at(3, 3) = kWhiteMan;
  game.MoveCount = 1;
  game.Turn = 2;
  testing::WriteGame(dir, 1, game);
  testing::WriteGame(dir, 2, game);
  testing::WriteGame(dir, 3, game);
  const std::string header = HistoryHeader(game) + "\r\n";
  dir.Write("MARVOLEN.001.HIS", header + "1 WHITE 12-20-2026 10:00:00 F2-E3\r\n");  // its own
  dir.Write("MARVOLEN.002.HIS", header + "1 WHITE 12-20-2026 10:00:00 F4-E5\r\n");
  dir.Write("MARVOLEN.003.HIS", header +
                                    "1 WHITE 12-20-2026 10:00:00 F2-E3\r\n"
                                    "2 BLUE 12-20-2026 10:00:00 C5-D4\r\n");
  std::unique_ptr<FileSystem> files = MakePosixFileSystem(dir.path());
  Tally tally;
  const std::vector<std::string> faults =
      AuditHistories(*files, testing::AuditDirectory(*files), tally);
  ASSERT_EQ(faults.size(), 2u);
  EXPECT_EQ(faults[0].rfind("MARVOLEN.002.HIS", 0), 0u) << faults[0];
  EXPECT_EQ(faults[1].rfind("MARVOLEN.003.HIS", 0), 0u) << faults[1];
}

// Negative control: the ending audit sees another game's ending file, a line cut short, a drawn
// game without its scoreboard line and a scoreboard line of no game, and the index audit an entry
// "DRW" for a finished game that its ending file does not call drawn.
TEST(KillNine, NegativeControlAnEndingThatDoesNotFitItsGameIsSeen) {
  TempDir dir;
  GameRecord game = testing::GameInPlay("ALICE ONE", "BOB TWO");
  game.Turn = 2;
  GameRecord over = game;
  over.GameOver = 1;
  for (int n = 1; n <= 3; ++n) testing::WriteGame(dir, n, game);
  testing::WriteGame(dir, 4, over);
  testing::WriteGame(dir, 5, over);
  const std::string header = EndingHeader(game) + "\r\n";
  const std::string offer = "OFFER 1 0 12-20-2026 10:00:00\r\n";
  dir.Write("MARVOLEN.001.END", header + offer);  // fits
  dir.Write("MARVOLEN.002.END", "MARVOLEN ENDING CAROL THREE vs BOB TWO\r\n");
  dir.Write("MARVOLEN.003.END", header + "OFFER 1 0 12-20-2026 10:00\r\n");  // cut short
  dir.Write("MARVOLEN.004.END", header + offer);  // finished, but not drawn
  dir.Write("MARVOLEN.005.END", header + offer + "DRAWN 2 0 12-20-2026 10:00:00\r\n");
  const IndexEntry playing{"ALICE ONE", "BOB TWO", "PL2", "0", 2};
  const IndexEntry drawn{"ALICE ONE", "BOB TWO", "DRW", "0", 2};
  dir.Write(kIndexFileName, PackIndexEntry(playing) + PackIndexEntry(playing) +
                                PackIndexEntry(playing) + PackIndexEntry(drawn) +
                                PackIndexEntry(drawn));
  // The first line was there before the calls; game 4, won, has its line; the draw of CAROL and
  // DAVE is no game's.
  dir.Write("MARVOLEN.SCR",
            "ALICE ONE beat BOB TWO on 12-01-2026 in 9 moves!\r\n-----\r\n"
            "ALICE ONE beat BOB TWO on 12-20-2026 in 0 moves!\r\n-----\r\n"
            "CAROL THREE and DAVE FOUR agreed a draw on 12-20-2026 after 3 moves!\r\n-----\r\n");
  std::unique_ptr<FileSystem> files = MakePosixFileSystem(dir.path());
  const testing::Audit audit = testing::AuditDirectory(*files);
  EXPECT_EQ(audit.mismatched, (std::set<int>{4}));
  Tally tally;
  const std::vector<std::string> faults = AuditEndings(*files, audit, tally);
  ASSERT_EQ(faults.size(), 4u);
  EXPECT_EQ(faults[0].rfind("MARVOLEN.002.END", 0), 0u) << faults[0];
  EXPECT_EQ(faults[1].rfind("MARVOLEN.003.END", 0), 0u) << faults[1];
  EXPECT_EQ(faults[2],
            "MARVOLEN.005.END beside ALICE ONE vs BOB TWO: finished without its scoreboard line");
  EXPECT_EQ(faults[3],
            "the scoreboard line \"CAROL THREE and DAVE FOUR agreed a draw on 12-20-2026 after 3 "
            "moves!\" belongs to no game that says so");
  EXPECT_EQ(tally.offers, 1);
  EXPECT_EQ(tally.drawn, 1);
}

}  // namespace
}  // namespace marvolen
