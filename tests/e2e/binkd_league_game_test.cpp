// A league game played across boards linked by real binkd: callers at the real marvo34 of each
// board, their packets carried by binkd sessions between the boards, and the real
// `mvkill --toss` run by binkd's exec after each session that brought some.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/game_file_name.h"
#include "game/game_index.h"
#include "game/game_record.h"
#include "interbbs/league_file.h"
#include "platform/files.h"
#include "tests/e2e/binkd_boards.h"
#include "tests/support/door_call.h"
#include "tests/support/door_process.h"
#include "tests/support/pdn_replay.h"
#include "tests/support/temp_dir.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace marvolen {
namespace {

using testing::BinkdBoard;
using testing::Exchange;
using testing::LeagueBed;
using testing::PollEnd;
using testing::PollOutcome;
using testing::ReadWhole;
using testing::TempDir;

constexpr int kNear = 0;
constexpr int kFar = 1;

// A board keeping every move and archiving finished games, with both bulletins.
testing::BoardPlan Board(const char* name, int node) {
  return {.bbs_name = name,
          .node = node,
          .ini_extra = "[history]\r\nkeep = yes\r\narchive = MARVOLEN.PDN\r\n",
          .ascii_bulletin = "BULLETIN.TXT",
          .ansi_bulletin = "BULLETIN.ANS"};
}

// One whole call of `name` at the board's real door, from the opening screens to the command
// prompt, `keys`, and back; what the caller saw.
std::string Call(const BinkdBoard& board, const std::string& name, const std::string& keys) {
  return testing::CallAtPrompt(board.folder, name, 1, keys);
}

// A call that ends at the command prompt: what the caller sees on arriving.
std::string Arrive(const BinkdBoard& board, const std::string& name) {
  testing::DoorProcess door(board.folder, name, 1);
  door.Type("\r\r");
  EXPECT_TRUE(door.WaitFor(testing::kCommandPrompt)) << door.output();
  door.Finish();
  return door.output();
}

// A call that types `keys` at the command prompt and then quits with Q, so that the door
// rewrites the bulletins on its way out.
std::string CallAndQuit(const BinkdBoard& board, const std::string& name, const std::string& keys) {
  testing::DoorProcess door(board.folder, name, 1);
  door.Type("\r\r");
  EXPECT_TRUE(door.WaitFor(testing::kCommandPrompt)) << door.output();
  door.Type(keys + "Q\r");
  EXPECT_TRUE(door.WaitFor("Thank you for playing Marvolen")) << door.output();
  EXPECT_EQ(door.Finish(), 0) << door.output();
  return door.output();
}

// The line of a text holding `part`, empty when none.
std::string LineWith(const std::string& text, const std::string& part) {
  const std::size_t at = text.find(part);
  if (at == std::string::npos) return "";
  const std::size_t begin = text.rfind('\n', at);
  const std::size_t end = text.find('\r', at);
  return text.substr(begin == std::string::npos ? 0 : begin + 1,
                     end == std::string::npos ? std::string::npos : end - begin - 1);
}

GameRecord GameOf(const BinkdBoard& board, int number) {
  Result<GameRecord> game = UnpackGameRecord(ReadWhole(board.Game(GameFileName(number))));
  EXPECT_TRUE(game.ok()) << board.bbs_name;
  return game.ok() ? *game : GameRecord{};
}

IndexEntry EntryOf(const BinkdBoard& board, int number) {
  const std::string index = ReadWhole(board.Game(kIndexFileName));
  const std::size_t at = static_cast<std::size_t>(number - 1) * kIndexEntrySize;
  return index.size() >= at + kIndexEntrySize ? UnpackIndexEntry(index.substr(at, kIndexEntrySize))
                                              : IndexEntry{};
}

// The moves of the history file (each turn line's last word), without its times.
std::vector<std::string> HistoryMoves(const BinkdBoard& board, int number) {
  const std::string text = ReadWhole(board.Game(GameFileName(number) + ".HIS"));
  std::vector<std::string> moves;
  for (std::size_t at = text.find("\r\n"); at != std::string::npos && at + 2 < text.size();) {
    const std::size_t end = text.find("\r\n", at + 2);
    const std::string line = text.substr(at + 2, end - at - 2);
    moves.push_back(line.substr(line.rfind(' ') + 1));
    at = end;
  }
  return moves;
}

struct Move {
  int board;
  const char* player;
  const char* path;
};

// Ten quiet moves from the start position, WHITE (ALICE, at home on Near) first.
constexpr Move kMoves[] = {
    {kNear, "ALICE", "F0-E1"}, {kFar, "BOB", "C7-D6"},    {kNear, "ALICE", "F6-E7"},
    {kFar, "BOB", "C1-D0"},    {kNear, "ALICE", "G1-F0"}, {kFar, "BOB", "B6-C7"},
    {kNear, "ALICE", "G7-F6"}, {kFar, "BOB", "B0-C1"},    {kNear, "ALICE", "H0-G1"},
    {kFar, "BOB", "A7-B6"},
};

// ALICE of Near BBS begins a league game; after a session and a toss BOB of Far BBS sees it in J,
// joins, and the two play ten turns, each move reaching the other board by binkd (one of them
// while Far's binkd is down, so it waits in Near's filebox); then ALICE gives up. Both boards
// end with the same game: record, history, list, bulletins, Hall of Fame and, after the daily
// run, archive.
TEST(LeagueBinkdGame, TwoCallersOfTwoBoardsPlayALeagueGameToItsEndAndBothBoardsAgree) {
  SKIP_WITHOUT_BINKD();
  TempDir dir;
  LeagueBed bed(dir.path(), {Board("Near BBS", 101), Board("Far BBS", 102)});
  BinkdBoard& near = bed.board(kNear);
  BinkdBoard& far = bed.board(kFar);
  std::string why;
  ASSERT_TRUE(bed.Start(kNear, &why)) << why;
  ASSERT_TRUE(bed.Start(kFar, &why)) << why;

  // B, its key wait, Enter (yes) to the league question, the key wait after the offer.
  const std::string begun = Call(near, "ALICE", "B\r\r\r\r");
  EXPECT_THAT(begun, HasSubstr("Your game has been offered to the league.")) << begun;
  ASSERT_TRUE(Exchange(bed, kNear, kFar));
  const std::string joined = Call(far, "BOB", "J\ry\r\r");
  EXPECT_THAT(joined, HasSubstr("Join Game [ 1 ] against (ALICE@Near BBS)  [Y]/N/Q ? y")) << joined;
  EXPECT_THAT(joined, HasSubstr("Your join has been sent to the home board of ALICE@Near BBS."));
  // The join goes home to Near, which gives BOB the seat and tells Far at the next session.
  ASSERT_TRUE(Exchange(bed, kFar, kNear));
  ASSERT_TRUE(Exchange(bed, kNear, kFar));

  for (std::size_t i = 0; i < std::size(kMoves); ++i) {
    const Move& move = kMoves[i];
    SCOPED_TRACE(std::to_string(i + 1) + ". " + move.path);
    const int other = move.board == kNear ? kFar : kNear;
    const bool link_down = i == 4;
    if (link_down) bed.Stop(kFar);
    const std::string screen =
        Call(bed.board(move.board), move.player, "M\r1\r" + std::string(move.path) + "\r\r\r");
    EXPECT_THAT(screen,
                HasSubstr(move.board == kNear ? "Your move has been sent to BOB@Far BBS."
                                              : "Your move has been sent to ALICE@Near BBS."))
        << screen;
    if (link_down) {
      const PollOutcome refused = bed.Poll(kNear, kFar);
      // (failed rather than refused if another test's binkd took Far's port meanwhile)
      EXPECT_TRUE(refused.end == PollEnd::kRefused || refused.end == PollEnd::kFailed)
          << refused.Describe();
      const std::string early = Arrive(far, "BOB");
      EXPECT_THAT(early, HasSubstr("Gee!  It's not your move in any of our games today."));
      ASSERT_TRUE(bed.Start(kFar, &why)) << why;
    }
    ASSERT_TRUE(Exchange(bed, move.board, other));
    EXPECT_EQ(PlayStateDigest(GameOf(far, 1)), PlayStateDigest(GameOf(near, 1)));
  }

  const std::string gave_up = Call(near, "ALICE", "M\r1\rG\rY\r\r");
  EXPECT_THAT(gave_up, HasSubstr("Your give-up has been sent to BOB@Far BBS.")) << gave_up;
  ASSERT_TRUE(Exchange(bed, kNear, kFar));

  // The same game on both boards, each naming the other board's player with his board.
  const GameRecord at_near = GameOf(near, 1);
  const GameRecord at_far = GameOf(far, 1);
  EXPECT_EQ(at_near.Turn, kTurnGivenUp);
  EXPECT_EQ(at_near.MoveCount, 10);
  EXPECT_EQ(PlayStateDigest(at_far), PlayStateDigest(at_near));
  EXPECT_EQ(at_far.board, at_near.board);
  std::vector<std::string> moves;
  for (const Move& move : kMoves) moves.push_back(move.path);
  moves.push_back("GAVE-UP");
  EXPECT_EQ(HistoryMoves(near, 1), moves);
  EXPECT_EQ(HistoryMoves(far, 1), moves);
  const IndexEntry near_entry = EntryOf(near, 1);
  const IndexEntry far_entry = EntryOf(far, 1);
  EXPECT_EQ(near_entry.NextCode, far_entry.NextCode);
  EXPECT_EQ(near_entry.MoveText, far_entry.MoveText);

  // V shows the same moves on both boards.
  const std::string listed =
      "Moves so far:\r\n1.F0-E1  2.C7-D6  3.F6-E7  4.C1-D0  5.G1-F0  6.B6-C7  7.G7-F6  8.B0-C1  "
      "9.H0-G1\r\n10.A7-B6  10.WHITE gave up\r\n";
  EXPECT_THAT(Call(near, "ALICE", "V\r1\r\r"), HasSubstr(listed));
  EXPECT_THAT(Call(far, "BOB", "V\r1\r\r"), HasSubstr(listed));

  // L on each board, and Q, which rewrites the board's bulletins.
  const std::string near_list = CallAndQuit(near, "ALICE", "L\r\r");
  const std::string far_list = CallAndQuit(far, "BOB", "L\r\r");
  EXPECT_THAT(near_list, HasSubstr("\r\n  1 ALICE                         BOB@Far BBS"
                                   "                   W-2     10\r\n"))
      << near_list;
  EXPECT_THAT(far_list, HasSubstr("\r\n  1 ALICE@Near BBS                BOB"
                                  "                           W-2     10\r\n"))
      << far_list;
  // The bulletins Q wrote: the same row on both boards but for who is named with his board.
  EXPECT_EQ(LineWith(ReadWhole(near.Game("BULLETIN.TXT")), "ALICE"),
            "  1 ALICE                        BOB@Far BBS                  W-2      10");
  EXPECT_EQ(LineWith(ReadWhole(far.Game("BULLETIN.TXT")), "ALICE"),
            "  1 ALICE@Near BBS               BOB                          W-2      10");
  EXPECT_THAT(LineWith(ReadWhole(near.Game("BULLETIN.ANS")), "ALICE"), HasSubstr("BOB@Far BBS"));
  EXPECT_THAT(LineWith(ReadWhole(far.Game("BULLETIN.ANS")), "ALICE"), HasSubstr("ALICE@Near BBS"));
  EXPECT_THAT(ReadWhole(near.Game("MARVOLEN.SCR")),
              HasSubstr("BOB@Far BBS won the game Vs. ALICE by default on "));
  EXPECT_THAT(ReadWhole(far.Game("MARVOLEN.SCR")),
              HasSubstr("BOB won the game Vs. ALICE@Near BBS by default on "));

  // The daily run archives the finished game on each board: the same moves, the same end.
  for (BinkdBoard* board : {&near, &far}) {
    const testing::Finished run = testing::RunToEnd(board->folder, {testing::kMvkillProgram});
    EXPECT_EQ(run.status, 0) << run.output;
  }
  const testing::PdnReplay near_pdn = testing::ReplayPdn(ReadWhole(near.Game("MARVOLEN.PDN")));
  const testing::PdnReplay far_pdn = testing::ReplayPdn(ReadWhole(far.Game("MARVOLEN.PDN")));
  ASSERT_TRUE(near_pdn.board) << near_pdn.problem;
  ASSERT_TRUE(far_pdn.board) << far_pdn.problem;
  EXPECT_EQ(*near_pdn.board, at_near.board);
  EXPECT_EQ(*far_pdn.board, at_near.board);
  EXPECT_EQ(near_pdn.moves, 10);
  EXPECT_EQ(far_pdn.moves, 10);
  EXPECT_EQ(near_pdn.result, far_pdn.result);
  for (const BinkdBoard* board : {&near, &far}) {
    SCOPED_TRACE(board->bbs_name);
    const std::string log = ReadWhole(board->Game("MARVOLEN.LOG"));
    EXPECT_THAT(log, Not(HasSubstr("moved to bad/")));
    EXPECT_THAT(log, Not(HasSubstr("not applied")));
    EXPECT_EQ(testing::NamesIn(board->settings.inbound), std::vector<std::string>{});
  }
}

// The league game of a board, read from its league file: its state and who has the free seat.
std::string LeagueStateOf(const BinkdBoard& board, int number) {
  std::unique_ptr<FileSystem> files = MakePosixFileSystem(board.folder);
  const GameRecord game = GameOf(board, number);
  Result<std::optional<LeagueGame>> league = ReadLeagueGame(*files, number, game.Player1Name);
  if (!league.ok() || !league->has_value()) return "no league game";
  return std::string(LeagueStateName((*league)->state)) + " " + game.Player2Name;
}

// A caller of the home board and one of another board take the same seat: DAVE joins ALICE's game
// at Home's door while BOB's join from Far is still on its way. One session carries BOB's join to
// Home and Home's answer (the seat is DAVE's) to Far: Home keeps DAVE, Far drops the game for
// BOB, and BOB is told at his next call.
TEST(LeagueBinkdGame, ALocalCallerAndARemoteOneTakingOneSeatLeaveItToTheFirstAtHome) {
  SKIP_WITHOUT_BINKD();
  TempDir dir;
  LeagueBed bed(dir.path(), {Board("Home BBS", 101), Board("Far BBS", 102)});
  BinkdBoard& home = bed.board(kNear);
  BinkdBoard& far = bed.board(kFar);
  std::string why;
  ASSERT_TRUE(bed.Start(kNear, &why)) << why;
  ASSERT_TRUE(bed.Start(kFar, &why)) << why;

  EXPECT_THAT(Call(home, "ALICE", "B\r\r\r\r"), HasSubstr("Your game has been offered"));
  ASSERT_TRUE(Exchange(bed, kNear, kFar));
  const std::string bob = Call(far, "BOB", "J\ry\r\r");
  EXPECT_THAT(bob, HasSubstr("Your join has been sent to the home board of ALICE@Home BBS."))
      << bob;
  const std::string dave = Call(home, "DAVE", "J\ry\r\r");
  EXPECT_THAT(dave, HasSubstr("Join Game [ 1 ] against (ALICE)  [Y]/N/Q ? y")) << dave;
  EXPECT_EQ(LeagueStateOf(home, 1), "playing DAVE");

  ASSERT_TRUE(Exchange(bed, kFar, kNear));
  EXPECT_EQ(LeagueStateOf(home, 1), "playing DAVE");
  EXPECT_THAT(ReadWhole(home.Game("MARVOLEN.LOG")), HasSubstr("too late: the seat is taken"));
  EXPECT_EQ(LeagueStateOf(far, 1).rfind("lost ", 0), 0u) << LeagueStateOf(far, 1);
  EXPECT_THAT(
      Arrive(far, "BOB"),
      HasSubstr("Sorry!  Another caller got the seat first in the game of ALICE@Home BBS."));
  EXPECT_THAT(Call(far, "BOB", "L\r\r"), Not(HasSubstr("ALICE@Home BBS")));
  EXPECT_THAT(Arrive(home, "ALICE"), HasSubstr("Yo! It's your move in game: 1, that's it."));
}

// A member of a hub league: its one link is the hub.
testing::BoardPlan Member(const char* name, int node, int hub) {
  testing::BoardPlan plan = Board(name, node);
  plan.links = {hub};
  plan.hub = hub;
  return plan;
}

// Two callers of two boards join ALICE's game of a third board before either board has heard of
// the other's join, and both joins reach the home board in two sessions at once. The home board
// (the league's hub, which plays as well) gives the seat to exactly one of them, all three
// boards agree on who, the loser is told at his next call, and the first move goes to the
// winner's board alone.
TEST(LeagueBinkdGame, TwoBoardsJoiningOneGameAtOnceGetOneSeatBetweenThem) {
  SKIP_WITHOUT_BINKD();
  TempDir dir;
  LeagueBed bed(dir.path(), {Board("Home BBS", 101), Member("East BBS", 102, 101),
                             Member("West BBS", 103, 101)});
  constexpr int kHome = 0;
  constexpr int kEast = 1;
  constexpr int kWest = 2;
  BinkdBoard& home = bed.board(kHome);
  std::string why;
  for (int board : {kHome, kEast, kWest}) ASSERT_TRUE(bed.Start(board, &why)) << why;

  const std::string begun = Call(home, "ALICE", "B\r\r\r\r");
  EXPECT_THAT(begun, HasSubstr("Your game has been offered to the league.")) << begun;
  ASSERT_TRUE(Exchange(bed, kHome, kEast));
  ASSERT_TRUE(Exchange(bed, kHome, kWest));
  const struct {
    int board;
    const char* caller;
  } joiners[] = {{kEast, "BOB"}, {kWest, "CAROL"}};
  for (const auto& joiner : joiners) {
    const std::string joined = Call(bed.board(joiner.board), joiner.caller, "J\ry\r\r");
    EXPECT_THAT(joined, HasSubstr("Join Game [ 1 ] against (ALICE@Home BBS)  [Y]/N/Q ? y"))
        << joined;
    EXPECT_EQ(LeagueStateOf(bed.board(joiner.board), 1), std::string("join-sent ") + joiner.caller);
  }
  LeagueBed::PendingPoll east = bed.BeginPoll(kEast, kHome);
  LeagueBed::PendingPoll west = bed.BeginPoll(kWest, kHome);
  for (LeagueBed::PendingPoll* poll : {&east, &west}) {
    const PollOutcome outcome = bed.FinishPoll(*poll);
    ASSERT_EQ(outcome.end, PollEnd::kDone) << outcome.Describe();
  }
  // A toss that found the folder in use leaves its packets for the next one (binkd's next
  // session, the daily run); this one settles what the two sessions' tosses left.
  const testing::Finished toss =
      testing::RunToEnd(home.folder, {testing::kMvkillProgram, "--toss", home.folder});
  EXPECT_EQ(toss.status, 0) << toss.output;
  EXPECT_EQ(testing::NamesIn(home.settings.inbound), std::vector<std::string>{});

  const std::string seated = GameOf(home, 1).Player2Name;
  ASSERT_TRUE(seated == "BOB" || seated == "CAROL") << seated;
  const int winner = seated == "BOB" ? kEast : kWest;
  const int loser = winner == kEast ? kWest : kEast;
  const std::string loser_name = loser == kEast ? "BOB" : "CAROL";
  EXPECT_EQ(LeagueStateOf(home, 1), "playing " + seated);
  ASSERT_TRUE(Exchange(bed, kHome, kEast));
  ASSERT_TRUE(Exchange(bed, kHome, kWest));
  EXPECT_EQ(LeagueStateOf(bed.board(winner), 1), "playing " + seated);
  EXPECT_EQ(LeagueStateOf(bed.board(loser), 1).rfind("lost ", 0), 0u)
      << LeagueStateOf(bed.board(loser), 1);

  const std::string told = Arrive(bed.board(loser), loser_name);
  EXPECT_THAT(told, HasSubstr("Sorry!  Another caller got the seat first in the game of "
                              "ALICE@Home BBS."))
      << told;
  const std::string loser_list = Call(bed.board(loser), loser_name, "L\r\r");
  EXPECT_THAT(loser_list, Not(HasSubstr("ALICE@Home BBS"))) << loser_list;
  EXPECT_EQ(Arrive(bed.board(loser), loser_name).find("Another caller got the seat"),
            std::string::npos);

  // ALICE moves first; her move reaches the winner's board and no other.
  const std::string moved = Call(home, "ALICE", "M\r1\rF0-E1\r\r\r");
  EXPECT_THAT(moved, HasSubstr("Your move has been sent to " + seated + "@" +
                               bed.board(winner).bbs_name + "."))
      << moved;
  ASSERT_TRUE(Exchange(bed, kHome, winner));
  ASSERT_TRUE(Exchange(bed, kHome, loser));
  EXPECT_EQ(GameOf(bed.board(winner), 1).MoveCount, 1);
  EXPECT_EQ(PlayStateDigest(GameOf(bed.board(winner), 1)), PlayStateDigest(GameOf(home, 1)));
  EXPECT_THAT(Arrive(bed.board(winner), seated),
              HasSubstr("Yo! It's your move in game: 1, that's it."));
  EXPECT_EQ(GameOf(bed.board(loser), 1).MoveCount, 0);
  for (int board : {kHome, kEast, kWest}) {
    SCOPED_TRACE(bed.board(board).bbs_name);
    EXPECT_THAT(ReadWhole(bed.board(board).Game("MARVOLEN.LOG")), Not(HasSubstr("moved to bad/")));
  }
}

// A league of three boards through a hub with no door of its own: every packet between Near and
// Far goes by way of the hub, which checks it with the sender's secret and signs it again for
// the next link. ALICE's offer reaches Far, BOB's join reaches Near, the seat's answer and the
// first moves come back, each over two binkd sessions.
TEST(LeagueBinkdGame, MembersOfAHubLeaguePlayThroughTheHub) {
  SKIP_WITHOUT_BINKD();
  TempDir dir;
  testing::BoardPlan hub_spec{.bbs_name = "Hub BBS", .node = 100};
  hub_spec.door = false;
  LeagueBed bed(dir.path(), {hub_spec, Member("Near BBS", 101, 100), Member("Far BBS", 102, 100)});
  constexpr int kHub = 0;
  constexpr int kMemberNear = 1;
  constexpr int kMemberFar = 2;
  BinkdBoard& near = bed.board(kMemberNear);
  BinkdBoard& far = bed.board(kMemberFar);
  std::string why;
  for (int board : {kHub, kMemberNear, kMemberFar}) ASSERT_TRUE(bed.Start(board, &why)) << why;
  // A member's packets go up to the hub in its own poll; the hub's poll brings them down.
  const auto through_hub = [&](int from, int to) {
    ::testing::AssertionResult up = Exchange(bed, from, kHub);
    return up ? Exchange(bed, kHub, to) : up;
  };

  EXPECT_THAT(Call(near, "ALICE", "B\r\r\r\r"), HasSubstr("Your game has been offered"));
  ASSERT_TRUE(through_hub(kMemberNear, kMemberFar));
  const std::string joined = Call(far, "BOB", "J\ry\r\r");
  EXPECT_THAT(joined, HasSubstr("Join Game [ 1 ] against (ALICE@Near BBS)  [Y]/N/Q ? y")) << joined;
  ASSERT_TRUE(through_hub(kMemberFar, kMemberNear));
  EXPECT_EQ(LeagueStateOf(near, 1), "playing BOB");
  ASSERT_TRUE(through_hub(kMemberNear, kMemberFar));
  EXPECT_EQ(LeagueStateOf(far, 1), "playing BOB");
  for (const Move& move : {kMoves[0], kMoves[1]}) {
    SCOPED_TRACE(move.path);
    const int member = move.board == kNear ? kMemberNear : kMemberFar;
    const std::string screen =
        Call(bed.board(member), move.player, "M\r1\r" + std::string(move.path) + "\r\r\r");
    EXPECT_THAT(screen, HasSubstr("Your move has been sent to ")) << screen;
    ASSERT_TRUE(through_hub(member, member == kMemberNear ? kMemberFar : kMemberNear));
    EXPECT_EQ(PlayStateDigest(GameOf(far, 1)), PlayStateDigest(GameOf(near, 1)));
  }
  EXPECT_EQ(GameOf(near, 1).MoveCount, 2);
  // The hub keeps nothing: no game, nothing waiting, nothing refused.
  BinkdBoard& hub = bed.board(kHub);
  EXPECT_FALSE(std::filesystem::exists(hub.Game(GameFileName(1))));
  EXPECT_EQ(testing::NamesIn(hub.settings.inbound), std::vector<std::string>{});
  for (const BinkdBoard* board : {&hub, &near, &far}) {
    SCOPED_TRACE(board->bbs_name);
    EXPECT_THAT(ReadWhole(board->Game("MARVOLEN.LOG")), Not(HasSubstr("moved to bad/")));
  }
}

// Three boards through a hub, as docs/interbbs.md sets them up: the hub runs a door of its own,
// the members Near BBS (whose rules allow draw offers) and Far BBS each link to the hub alone.
// ALICE of Near and BOB of Far play a game with messages and a draw offer, every packet going by
// way of the hub. The two players' boards end with the same record, both drawn (DRW, the Hall
// of Fame's line); the hub, which only saw the offer and its end, has dropped its copy of it and
// refused nothing.
TEST(LeagueBinkdGame, ThreeBoardsThroughAHubPlayAGameWithMessagesAndADrawAndAgree) {
  SKIP_WITHOUT_BINKD();
  TempDir dir;
  testing::BoardPlan near_plan = Member("Near BBS", 101, 100);
  near_plan.ini_extra += "[rules]\r\ndraw_offers = yes\r\n";
  LeagueBed bed(dir.path(), {Board("Hub BBS", 100), near_plan, Member("Far BBS", 102, 100)});
  constexpr int kHub = 0;
  constexpr int kMemberNear = 1;
  constexpr int kMemberFar = 2;
  BinkdBoard& hub = bed.board(kHub);
  BinkdBoard& near = bed.board(kMemberNear);
  BinkdBoard& far = bed.board(kMemberFar);
  std::string why;
  for (int board : {kHub, kMemberNear, kMemberFar}) ASSERT_TRUE(bed.Start(board, &why)) << why;
  const auto through_hub = [&](int from, int to) {
    ::testing::AssertionResult up = Exchange(bed, from, kHub);
    return up ? Exchange(bed, kHub, to) : up;
  };
  const auto same_records = [&] {
    GameRecord home = GameOf(near, 1);
    GameRecord replica = GameOf(far, 1);
    home.LastMoveTime = replica.LastMoveTime = "";
    EXPECT_EQ(PackGameRecord(home), PackGameRecord(replica));
  };

  EXPECT_THAT(Call(near, "ALICE", "B\r\r\r\r"), HasSubstr("Your game has been offered"));
  ASSERT_TRUE(through_hub(kMemberNear, kMemberFar));
  EXPECT_EQ(LeagueStateOf(hub, 1), "waiting **");  // the hub's callers may join it too
  EXPECT_THAT(Call(far, "BOB", "J\ry\r\r"), HasSubstr("Your join has been sent"));
  ASSERT_TRUE(through_hub(kMemberFar, kMemberNear));
  ASSERT_TRUE(through_hub(kMemberNear, kMemberFar));  // the home board's joined, to every board
  EXPECT_EQ(LeagueStateOf(far, 1), "playing BOB");
  EXPECT_EQ(LeagueStateOf(hub, 1), "dropped **");
  same_records();
  const struct {
    int member;
    const char* player;
    const char* keys;
    const char* seen;
  } visits[] = {
      {kMemberNear, "ALICE", "M\r1\rL\rHello Bob\r\rF0-E1\r\r\r", "Your move has been sent"},
      {kMemberFar, "BOB", "M\r1\ry\rHi Alice\r\rC7-D6\r\r\r", "Here is a message from"},
      {kMemberNear, "ALICE", "M\r1\rn\rD\ry\r\r\r",
       "Your draw offer has been sent to BOB@Far BBS."},
      {kMemberFar, "BOB", "M\r1\ry\r\r\r\r", "ALICE@Near BBS offers a draw.  Accept (y/N) ? y"},
  };
  for (const auto& visit : visits) {
    SCOPED_TRACE(visit.keys);
    const std::string screen = Call(bed.board(visit.member), visit.player, visit.keys);
    EXPECT_THAT(screen, HasSubstr(visit.seen)) << screen;
    ASSERT_TRUE(through_hub(visit.member, visit.member == kMemberNear ? kMemberFar : kMemberNear));
    same_records();
    if (std::string(visit.seen) == "Here is a message from") {
      EXPECT_EQ(GameOf(near, 1).Player2Message, "Hi Alice");  // BOB's answer, on ALICE's board
    }
  }
  for (const BinkdBoard* board : {&near, &far}) {
    SCOPED_TRACE(board->bbs_name);
    EXPECT_EQ(GameOf(*board, 1).GameOver, 1);
    EXPECT_EQ(EntryOf(*board, 1).NextCode, kDrawnCode);
  }
  EXPECT_THAT(ReadWhole(near.Game("MARVOLEN.SCR")),
              HasSubstr("ALICE and BOB@Far BBS agreed a draw on "));
  EXPECT_THAT(ReadWhole(far.Game("MARVOLEN.SCR")),
              HasSubstr("ALICE@Near BBS and BOB agreed a draw on "));
  EXPECT_EQ(testing::NamesIn(hub.settings.inbound), std::vector<std::string>{});
  for (const BinkdBoard* board : {&hub, &near, &far}) {
    SCOPED_TRACE(board->bbs_name);
    EXPECT_THAT(ReadWhole(board->Game("MARVOLEN.LOG")), Not(HasSubstr("moved to bad/")));
  }
}

// Near BBS gives its league games 3 days a move. BOB of Far BBS lets them pass; Far's binkd is
// down when Near's daily run gives the game to ALICE on time, so the loss waits in Near's filebox
// (and Far's own daily run, which never times a league game out, leaves the game in play). Once
// Far's binkd is back the next session brings it: both boards hold the same record, lost on time.
TEST(LeagueBinkdGame, AGameLostOnTimeWhileTheOtherBoardIsDownEndsAlikeOnBoth) {
  SKIP_WITHOUT_BINKD();
  TempDir dir;
  testing::BoardPlan near_plan = Board("Near BBS", 101);
  near_plan.ini_extra += "[rules]\r\ndays_per_move = 3\r\n";
  LeagueBed bed(dir.path(), {near_plan, Board("Far BBS", 102)});
  BinkdBoard& near = bed.board(kNear);
  BinkdBoard& far = bed.board(kFar);
  std::string why;
  ASSERT_TRUE(bed.Start(kNear, &why)) << why;
  ASSERT_TRUE(bed.Start(kFar, &why)) << why;
  Call(near, "ALICE", "B\r\r\r\r");
  ASSERT_TRUE(Exchange(bed, kNear, kFar));
  Call(far, "BOB", "J\ry\r\r");
  ASSERT_TRUE(Exchange(bed, kFar, kNear));
  ASSERT_TRUE(Exchange(bed, kNear, kFar));
  Call(near, "ALICE", "M\r1\rF0-E1\r\r\r");
  ASSERT_TRUE(Exchange(bed, kNear, kFar));
  ASSERT_EQ(GameOf(far, 1).MoveCount, 1);
  // No move of BOB's for years by both boards' records: past the deadline, and the idle limit.
  for (const BinkdBoard* board : {&near, &far}) {
    GameRecord game = GameOf(*board, 1);
    game.LastMoveTime = "01-01-20 09:00:00";  // long past: more than 3 days on any run's date
    std::ofstream(board->Game(GameFileName(1)), std::ios::binary) << PackGameRecord(game);
  }
  ASSERT_EQ(testing::RunToEnd(far.folder, {testing::kMvkillProgram}).status, 0);
  EXPECT_EQ(GameOf(far, 1).GameOver, 0);
  bed.Stop(kFar);
  ASSERT_EQ(testing::RunToEnd(near.folder, {testing::kMvkillProgram}).status, 0);
  EXPECT_EQ(GameOf(near, 1).GameOver, 1);
  const PollOutcome refused = bed.Poll(kNear, kFar);
  EXPECT_TRUE(refused.end == PollEnd::kRefused || refused.end == PollEnd::kFailed)
      << refused.Describe();
  // The loss waits, with the game's result for the league.
  EXPECT_EQ(testing::NamesIn(near.BoxFor(far.address)).size(), 2u);
  ASSERT_TRUE(bed.Start(kFar, &why)) << why;
  ASSERT_TRUE(Exchange(bed, kNear, kFar));
  GameRecord home = GameOf(near, 1);
  GameRecord replica = GameOf(far, 1);
  EXPECT_EQ(replica.GameOver, 1);
  home.LastMoveTime = replica.LastMoveTime = "";
  EXPECT_EQ(PackGameRecord(home), PackGameRecord(replica));
  EXPECT_EQ(EntryOf(near, 1).NextCode, "W-1");
  EXPECT_EQ(EntryOf(far, 1).NextCode, "W-1");
  EXPECT_THAT(ReadWhole(far.Game("MARVOLEN.SCR")),
              HasSubstr("ALICE@Near BBS beat BOB on time on "));
  EXPECT_THAT(ReadWhole(near.Game("MARVOLEN.SCR")),
              HasSubstr("ALICE beat BOB@Far BBS on time on "));
}

}  // namespace
}  // namespace marvolen
