// A league game played across two boards' folders with the real mvkill --toss: what a caller's
// visit writes on each board (tests/support/league_boards.h) goes into that board's filebox, the
// test carries it to the other board's inbound as binkd would, and the toss there applies it.
// Offer, join, ten turns and a give-up; then the faults: a packet duplicated, out of order,
// tampered with, from an unknown sender, truncated, and one the record refuses; and a join race.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/door_process.h"
#include "tests/support/league_boards.h"
#include "tests/support/lobby_files.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace marvolen {
namespace {

using testing::Carry;
using testing::LeagueBoardDir;
using testing::NamesIn;

constexpr FtnAddress kNear{21, 1, 101};
constexpr FtnAddress kFar{21, 1, 102};
constexpr FtnAddress kThird{21, 1, 103};

testing::Finished Toss(const LeagueBoardDir& board) {
  return testing::RunToEnd(board.dir.path(), {testing::kMvkillProgram, "--toss", board.dir.path()});
}

std::vector<std::string> PacketsIn(const LeagueBoardDir& board) {
  std::vector<std::string> packets;
  for (const std::string& name : NamesIn(board.Inbound())) {
    if (name.ends_with(".mvp")) packets.push_back(name);
  }
  return packets;
}

// The two boards' copies of a game agree: the whole play state and both names.
void ExpectSameGame(const LeagueBoardDir& a, int a_number, const LeagueBoardDir& b, int b_number) {
  const GameRecord one = a.Record(a_number);
  const GameRecord two = b.Record(b_number);
  EXPECT_EQ(PlayStateDigest(one), PlayStateDigest(two));
  EXPECT_EQ(one.Player1Name, two.Player1Name);
  EXPECT_EQ(one.Player2Name, two.Player2Name);
  EXPECT_EQ(one.Player1Message, two.Player1Message);
  EXPECT_EQ(one.Player2Message, two.Player2Message);
}

// The lines of `text` without the dates (the boards write them when each learns of a turn).
std::vector<std::string> TurnLines(const std::string& history) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < history.size()) {
    std::size_t end = history.find("\r\n", pos);
    if (end == std::string::npos) end = history.size();
    std::string line = history.substr(pos, end - pos);
    const std::size_t date = line.find(' ', line.find(' ') + 1);
    if (date != std::string::npos && line.size() > date + 21) line.erase(date, 20);
    lines.push_back(line);
    pos = end + 2;
  }
  return lines;
}

// The index entries of the two copies agree (the drawn side is each board's own).
void ExpectSameEntry(const LeagueBoardDir& a, const LeagueBoardDir& b) {
  const IndexEntry one = testing::IndexEntryOnDisk(a.dir, 1);
  const IndexEntry two = testing::IndexEntryOnDisk(b.dir, 1);
  EXPECT_EQ(one.PlayerOne, two.PlayerOne);
  EXPECT_EQ(one.PlayerTwo, two.PlayerTwo);
  EXPECT_EQ(one.NextCode, two.NextCode);
  EXPECT_EQ(one.MoveText, two.MoveText);
}

struct TwoBoards {
  LeagueBoardDir near{kNear, "Near BBS", {kFar}};
  LeagueBoardDir far{kFar, "Far BBS", {kNear}};
};

// ALICE on Near begins a league game and BOB on Far joins it: the game in play on both boards.
// Returns the game's numbers on Near and Far (1 and 1).
void OfferAndJoin(TwoBoards& boards) {
  ASSERT_EQ(testing::DoorBegin(boards.near, "ALICE"), 1);
  ASSERT_EQ(Carry(boards.near, boards.far).size(), 1u);
  testing::Finished tossed = Toss(boards.far);
  ASSERT_EQ(tossed.status, 0) << tossed.output;
  ASSERT_EQ(boards.far.League(1).state, LeagueState::kWaiting);
  testing::DoorJoin(boards.far, 1, "BOB");
  Carry(boards.far, boards.near);
  ASSERT_EQ(Toss(boards.near).status, 0);
  Carry(boards.near, boards.far);
  ASSERT_EQ(Toss(boards.far).status, 0);
}

TEST(TossPlay, OfferJoinTenTurnsAndAGiveUpAgreeOnBothBoards) {
  TwoBoards boards;
  LeagueBoardDir& near = boards.near;
  LeagueBoardDir& far = boards.far;
  ASSERT_EQ(testing::DoorBegin(near, "ALICE"), 1);
  EXPECT_EQ(near.League(1).id, (LeagueGameId{kNear, 1}));
  ASSERT_EQ(Carry(near, far).size(), 1u);

  // The offer: a replica on Far, waiting for an opponent, named with its board.
  testing::Finished tossed = Toss(far);
  EXPECT_EQ(tossed.status, 0);
  EXPECT_EQ(tossed.output,
            "League packets: 1 applied, 0 passed on, 0 dropped, 0 refused by their game\n"
            "League inbound checked: 0 waiting to be applied, 0 refused\n");
  EXPECT_EQ(far.Record(1).Player1Name, "ALICE");
  EXPECT_EQ(far.Record(1).Turn, kTurnWaiting);
  const LeagueGame replica = far.League(1);
  EXPECT_EQ(replica.state, LeagueState::kWaiting);
  EXPECT_EQ(RemoteName(replica.remote_player, replica.remote_board), "ALICE@Near BBS");
  const IndexEntry waiting = testing::IndexEntryOnDisk(far.dir, 1);
  EXPECT_EQ(waiting.PlayerOne, "ALICE");
  EXPECT_EQ(waiting.PlayerTwo, "**");
  EXPECT_EQ(waiting.NextCode, "---");
  EXPECT_EQ(waiting.MoveText, "0");
  EXPECT_THAT(far.dir.Read("MVBULL.ASC"), HasSubstr("ALICE"));
  EXPECT_THAT(far.dir.Read("MARVOLEN.LOG"),
              HasSubstr("applied to MARVOLEN.001: offered by ALICE@Near BBS"));
  EXPECT_TRUE(PacketsIn(far).empty());

  // BOB joins on Far; Near gives him the seat and answers every board.
  testing::DoorJoin(far, 1, "BOB");
  ASSERT_EQ(Carry(far, near).size(), 1u);
  ASSERT_EQ(Toss(near).status, 0);
  EXPECT_EQ(near.Record(1).Player2Name, "BOB");
  EXPECT_EQ(near.Record(1).Turn, kTurnPlayer1);
  EXPECT_EQ(near.League(1).state, LeagueState::kPlaying);
  EXPECT_EQ(RemoteName(near.League(1).remote_player, near.League(1).remote_board), "BOB@Far BBS");
  EXPECT_EQ(testing::IndexEntryOnDisk(near.dir, 1).NextCode, "PL1");
  ASSERT_EQ(Carry(near, far).size(), 1u);  // the `joined`
  ASSERT_EQ(Toss(far).status, 0);
  EXPECT_EQ(far.League(1).state, LeagueState::kPlaying);
  EXPECT_EQ(far.Record(1).Turn, kTurnPlayer1);
  ExpectSameGame(near, 1, far, 1);

  // Ten turns, each made on its player's board and tossed on the other.
  for (int turn = 0; turn < 10; ++turn) {
    SCOPED_TRACE("turn " + std::to_string(turn + 1));
    const PlayerSide side = turn % 2 == 0 ? kPlayer1Side : kPlayer2Side;
    const LeagueBoardDir& mover = side == kPlayer1Side ? near : far;
    const LeagueBoardDir& other = side == kPlayer1Side ? far : near;
    const std::vector<Square> path = testing::AnyMove(mover.Record(1), side);
    ASSERT_FALSE(path.empty());
    testing::DoorMove(mover, 1, side, path, "turn " + std::to_string(turn + 1));
    ASSERT_EQ(Carry(mover, other).size(), 1u);
    testing::Finished applied = Toss(other);
    ASSERT_EQ(applied.status, 0);
    ASSERT_THAT(applied.output, HasSubstr("1 applied")) << other.dir.Read("MARVOLEN.LOG");
    ExpectSameGame(near, 1, far, 1);
    ExpectSameEntry(near, far);
  }
  EXPECT_EQ(near.Record(1).MoveCount, 10);

  // BOB gives up on Far.
  testing::DoorGiveUp(far, 1, kPlayer2Side);
  ASSERT_EQ(Carry(far, near).size(), 1u);
  ASSERT_EQ(Toss(near).status, 0);
  ExpectSameGame(near, 1, far, 1);
  EXPECT_EQ(near.Record(1).Turn, kTurnGivenUp);
  EXPECT_EQ(near.League(1).state, LeagueState::kEnded);
  ExpectSameEntry(near, far);
  EXPECT_EQ(testing::IndexEntryOnDisk(near.dir, 1).NextCode, "W-1");
  // Each board names the other board's player with his board, as in its L.
  EXPECT_THAT(near.dir.Read("MARVOLEN.SCR"),
              HasSubstr("ALICE won the game Vs. BOB@Far BBS by default"));
  EXPECT_THAT(far.dir.Read("MARVOLEN.SCR"),
              HasSubstr("ALICE@Near BBS won the game Vs. BOB by default"));
  EXPECT_EQ(TurnLines(near.dir.Read("MARVOLEN.001.HIS")),
            TurnLines(far.dir.Read("MARVOLEN.001.HIS")));
  EXPECT_EQ(TurnLines(near.dir.Read("MARVOLEN.001.HIS")).size(), 12u);  // header, 10, give-up
  // The toss rewrote Near's bulletins with the finished game, naming BOB as the door's Q does.
  const std::string bulletin = near.dir.Read("MVBULL.ASC");
  EXPECT_THAT(bulletin.substr(bulletin.find("ALICE"), 72),
              HasSubstr("BOB@Far BBS                  W-1      10"));
  for (const LeagueBoardDir* board : {&near, &far}) {
    EXPECT_THAT(board->dir.Read("MARVOLEN.LOG"), Not(HasSubstr("refused:")));
    EXPECT_THAT(board->dir.Read("MARVOLEN.LOG"), Not(HasSubstr("refused by the game")));
  }
}

TEST(TossPlay, DuplicatesEarlyTamperedForeignCutAndRefusedPackets) {
  TwoBoards boards;
  LeagueBoardDir& near = boards.near;
  LeagueBoardDir& far = boards.far;
  OfferAndJoin(boards);

  // ALICE moves and then leaves a new message; the turn is held up on the way, so the message
  // arrives first.
  testing::DoorMove(near, 1, kPlayer1Side, testing::AnyMove(near.Record(1), kPlayer1Side));
  const std::vector<std::string> turn = Carry(near, far);
  ASSERT_EQ(turn.size(), 1u);
  const std::string turn_bytes = far.dir.Read("in/" + turn[0]);
  std::filesystem::rename(far.Inbound(turn[0]), near.dir.File("held-back.mvp"));
  {
    GameRecord record = near.Record(1);
    record.Player1Message = "Your move, Bob";
    near.dir.Write("MARVOLEN.001", PackGameRecord(record));
    LeagueGame league = near.League(1);
    Packet message = testing::DoorPacket(near, league, PacketOp::kMessage);
    message.dest = kFar;
    message.side = 1;
    message.message = "Your move, Bob";
    testing::DoorSend(near, 1, league, message);
  }
  Carry(near, far);
  testing::Finished early = Toss(far);
  EXPECT_EQ(early.output, "League inbound checked: 1 waiting to be applied, 0 refused\n");
  EXPECT_THAT(far.dir.Read("MARVOLEN.LOG"), HasSubstr("(seq 4 from 21:1/101) waits for seq 3"));
  EXPECT_EQ(far.Record(1).MoveCount, 0);
  // The late one comes: both apply, in order.
  std::filesystem::rename(near.dir.File("held-back.mvp"), far.Inbound(turn[0]));
  testing::Finished both = Toss(far);
  EXPECT_THAT(both.output, HasSubstr("2 applied"));
  ExpectSameGame(near, 1, far, 1);
  EXPECT_EQ(far.Record(1).Player1Message, "Your move, Bob");

  // binkd sends the turn again: dropped, logged, nothing applied twice.
  far.dir.Write("in/" + turn[0], turn_bytes);
  testing::Finished again = Toss(far);
  EXPECT_THAT(again.output, HasSubstr("0 applied, 0 passed on, 1 dropped"));
  EXPECT_THAT(far.dir.Read("MARVOLEN.LOG"),
              HasSubstr("(seq 3 from 21:1/101) was applied before - deleted"));
  EXPECT_EQ(far.Record(1).MoveCount, 1);

  // BOB's turn, and copies of it spoilt on the way: tampered, signed by a stranger, cut off.
  const std::vector<Square> reply = testing::AnyMove(far.Record(1), kPlayer2Side);
  testing::DoorMove(far, 1, kPlayer2Side, reply);
  const std::vector<std::string> bob = Carry(far, near);
  ASSERT_EQ(bob.size(), 1u);
  const std::string good = near.dir.Read("in/" + bob[0]);
  std::filesystem::remove(near.Inbound(bob[0]));
  std::string tampered = good;
  tampered.replace(tampered.find("path: ") + 6, 1,
                   tampered[tampered.find("path: ") + 6] == 'A' ? "B" : "A");
  near.dir.Write("in/tampered.mvp", tampered);
  Packet stranger = ParsePacket(good).packet;
  stranger.origin = stranger.from = kThird;
  near.dir.Write("in/stranger.mvp", EncodePacket(stranger, "a-secret-nobody-shares").bytes);
  near.dir.Write("in/cut.mvp", good.substr(0, good.size() - 20));
  // Well signed, but a move the rules refuse: a man of BLUE's stepping backwards.
  Packet illegal = ParsePacket(good).packet;
  const std::vector<Square> back{reply[1], reply[0]};
  illegal.path = LeaguePathText(back);
  near.dir.Write("in/illegal.mvp", EncodePacket(illegal, testing::LinkSecret(kNear, kFar)).bytes);
  testing::Finished spoilt = Toss(near);
  EXPECT_EQ(spoilt.status, 0);
  EXPECT_EQ(spoilt.output,
            "League packets: 0 applied, 0 passed on, 0 dropped, 1 refused by their game\n"
            "League inbound checked: 0 waiting to be applied, 3 refused\n");
  EXPECT_EQ(NamesIn(near.Inbound("bad")),
            (std::vector<std::string>{"cut.mvp", "illegal.mvp", "stranger.mvp", "tampered.mvp"}));
  const std::string log = near.dir.Read("MARVOLEN.LOG");
  EXPECT_THAT(log, HasSubstr("tampered.mvp refused: the signature does not match"));
  EXPECT_THAT(log, HasSubstr("stranger.mvp refused: "));
  EXPECT_THAT(log, HasSubstr("cut.mvp refused: cut off before its signature"));
  EXPECT_THAT(log, HasSubstr("illegal.mvp refused by the game (MARVOLEN.001): the rules refuse"));
  EXPECT_EQ(near.Record(1).MoveCount, 1);
  // The good copy still comes through.
  near.dir.Write("in/" + bob[0], good);
  EXPECT_THAT(Toss(near).output, HasSubstr("1 applied"));
  ExpectSameGame(near, 1, far, 1);
  EXPECT_EQ(near.Record(1).MoveCount, 2);
}

TEST(TossPlay, TwoBoardsJoiningAtOnceExactlyOneGetsTheSeatOnEveryBoard) {
  LeagueBoardDir hub(kNear, "Near BBS", {kFar, kThird});
  LeagueBoardDir far(kFar, "Far BBS", {kNear}, kNear);
  LeagueBoardDir third(kThird, "Third BBS", {kNear}, kNear);
  ASSERT_EQ(testing::DoorBegin(hub, "ALICE"), 1);
  Carry(hub, far);
  Carry(hub, third);
  ASSERT_EQ(Toss(far).status, 0);
  ASSERT_EQ(Toss(third).status, 0);
  // BOB on Far and CAROL on Third both join before either board hears of the other.
  testing::DoorJoin(far, 1, "BOB");
  testing::DoorJoin(third, 1, "CAROL");
  Carry(far, hub);
  Carry(third, hub);
  ASSERT_EQ(Toss(hub).status, 0);
  // The first join tossed (in name order, Far's address first) gets the seat.
  EXPECT_EQ(hub.Record(1).Player2Name, "BOB");
  EXPECT_THAT(hub.dir.Read("MARVOLEN.LOG"), HasSubstr("join of CAROL@Third BBS too late"));
  Carry(hub, far);
  Carry(hub, third);
  // Far's packets come in with its daily run, which tosses before anything else.
  const testing::Finished daily = testing::RunToEnd(far.dir.path(), {testing::kMvkillProgram});
  EXPECT_EQ(daily.status, 0) << daily.output;
  EXPECT_THAT(daily.output, HasSubstr("League packets: 1 applied"));
  ASSERT_EQ(Toss(third).status, 0);
  EXPECT_EQ(far.League(1).state, LeagueState::kPlaying);
  EXPECT_EQ(far.Record(1).Turn, kTurnPlayer1);
  const LeagueGame lost = third.League(1);
  EXPECT_EQ(lost.state, LeagueState::kLost);
  EXPECT_EQ(lost.lost_player, "CAROL");
  EXPECT_FALSE(lost.Listed());
  // The lost game is not in Third's bulletin any more; it is in Far's.
  EXPECT_THAT(third.dir.Read("MVBULL.ASC"), Not(HasSubstr("ALICE")));
  EXPECT_THAT(far.dir.Read("MVBULL.ASC"), HasSubstr("BOB"));
  EXPECT_TRUE(PacketsIn(hub).empty());
  EXPECT_TRUE(PacketsIn(far).empty());
  EXPECT_TRUE(PacketsIn(third).empty());

  // CAROL is told at her next call and the door drops the game; the next daily run deletes it.
  LeagueGame told = third.League(1);
  told.state = LeagueState::kDropped;
  told.lost_player.clear();
  third.dir.Write(LeagueFileName(1), FormatLeagueGame(told));
  EXPECT_EQ(testing::RunToEnd(third.dir.path(), {testing::kMvkillProgram}).status, 0);
  EXPECT_FALSE(third.dir.Exists("MARVOLEN.001"));
  EXPECT_FALSE(third.dir.Exists(LeagueFileName(1)));
  EXPECT_THAT(third.dir.Read("MARVOLEN.LOG"),
              HasSubstr("MARVOLEN.001 toggled for deletion: LEAGUE GAME DROPPED"));
  // The `joined` comes again, late: its game is gone from Third, so it is dropped, not kept.
  Packet late;
  late.league = testing::kLeagueName;
  late.origin = late.from = kNear;
  late.to = kThird;
  late.game = {kNear, 1};
  late.seq = 2;
  late.op = PacketOp::kJoined;
  late.player = "BOB";
  late.board = "Far BBS";
  third.dir.Write("in/" + PacketFileName(late),
                  EncodePacket(late, testing::LinkSecret(kNear, kThird)).bytes);
  EXPECT_THAT(Toss(third).output, HasSubstr("1 dropped"));
  EXPECT_TRUE(PacketsIn(third).empty());
  EXPECT_THAT(third.dir.Read("MARVOLEN.LOG"),
              HasSubstr("its game 21:1/101#1 has ended and gone from this board - deleted"));
}

// A link loses packets for good (a disk crash on the way): mvkill --resend writes every kept copy
// for that link again; the other board applies what it lacks and drops what it has.
TEST(TossPlay, ResendWritesTheKeptCopiesAgainForALinkThatLostThem) {
  TwoBoards boards;
  LeagueBoardDir& near = boards.near;
  LeagueBoardDir& far = boards.far;
  OfferAndJoin(boards);
  testing::DoorMove(near, 1, kPlayer1Side, testing::AnyMove(near.Record(1), kPlayer1Side));
  ASSERT_EQ(Carry(near, far).size(), 1u);
  // Near's turn is lost on Far's side before any toss.
  for (const std::string& name : PacketsIn(far)) std::filesystem::remove(far.Inbound(name));
  // Near keeps a copy of each packet it sent: the offer, the `joined`, the turn.
  EXPECT_EQ(NamesIn(near.dir.File("interbbs/sent")).size(), 3u);

  const testing::Finished resent = testing::RunToEnd(
      near.dir.path(), {testing::kMvkillProgram, "--resend", "21:1/102", near.dir.path()});
  EXPECT_EQ(resent.status, 0);
  EXPECT_EQ(resent.output, "League packets written again for 21:1/102: 3\n");
  ASSERT_EQ(Carry(near, far).size(), 3u);
  const testing::Finished tossed = Toss(far);
  EXPECT_THAT(tossed.output, HasSubstr("1 applied, 0 passed on, 2 dropped"));
  EXPECT_EQ(far.Record(1).MoveCount, 1);
  ExpectSameGame(near, 1, far, 1);

  // Not a link, and a board without league play.
  EXPECT_EQ(testing::RunToEnd(near.dir.path(),
                              {testing::kMvkillProgram, "--resend", "21:1/109", near.dir.path()})
                .status,
            1);
}

// Near leaves the league: its game with Far ends as given up by its own player, on both boards.
TEST(TossPlay, ABoardLeavingEndsItsGamesOnEveryBoard) {
  TwoBoards boards;
  LeagueBoardDir& near = boards.near;
  LeagueBoardDir& far = boards.far;
  OfferAndJoin(boards);
  testing::DoorMove(near, 1, kPlayer1Side, testing::AnyMove(near.Record(1), kPlayer1Side));
  Carry(near, far);
  ASSERT_EQ(Toss(far).status, 0);
  const testing::Finished left =
      testing::RunToEnd(near.dir.path(), {testing::kMvkillProgram, "--leave", near.dir.path()});
  EXPECT_EQ(left.status, 0) << left.output;
  EXPECT_EQ(left.output,
            "21:1/101 (this board) leaves the league: its games here are ended; leave sent to "
            "every link\n");
  EXPECT_EQ(near.Record(1).Turn, kTurnGivenUp);
  EXPECT_EQ(near.League(1).state, LeagueState::kEnded);
  ASSERT_EQ(Carry(near, far).size(), 1u);
  const testing::Finished tossed = Toss(far);
  EXPECT_THAT(tossed.output, HasSubstr("1 applied"));
  ExpectSameGame(near, 1, far, 1);
  EXPECT_EQ(far.League(1).state, LeagueState::kEnded);
  ExpectSameEntry(near, far);
  EXPECT_EQ(testing::IndexEntryOnDisk(far.dir, 1).NextCode, "W-2");
  const std::string near_score = "BOB@Far BBS won the game Vs. ALICE by default";
  const std::string far_score = "BOB won the game Vs. ALICE@Near BBS by default";
  EXPECT_THAT(near.dir.Read("MARVOLEN.SCR"), HasSubstr(near_score));
  EXPECT_THAT(far.dir.Read("MARVOLEN.SCR"), HasSubstr(far_score));
  EXPECT_THAT(far.dir.Read("MARVOLEN.LOG"), HasSubstr("21:1/101 left the league"));
  // Leaving again changes nothing more.
  const std::string near_scores = near.dir.Read("MARVOLEN.SCR");
  const std::string far_scores = far.dir.Read("MARVOLEN.SCR");
  EXPECT_EQ(testing::RunToEnd(near.dir.path(),
                              {testing::kMvkillProgram, "--leave", "21:1/102", near.dir.path()})
                .status,
            0);
  EXPECT_EQ(near.dir.Read("MARVOLEN.SCR"), near_scores);
  EXPECT_EQ(far.dir.Read("MARVOLEN.SCR"), far_scores);
}

// An offer nobody took goes idle on its home board: the daily run deletes it and tells the
// league, and the other boards drop their copies.
TEST(TossPlay, AnIdleOfferDeletedByTheDailyRunIsGoneEverywhere) {
  TwoBoards boards;
  LeagueBoardDir& near = boards.near;
  LeagueBoardDir& far = boards.far;
  ASSERT_EQ(testing::DoorBegin(near, "ALICE"), 1);
  Carry(near, far);
  ASSERT_EQ(Toss(far).status, 0);
  ASSERT_EQ(far.League(1).state, LeagueState::kWaiting);
  GameRecord old = near.Record(1);
  old.LastMoveTime = "01-02-26 10:00:00";
  near.dir.Write("MARVOLEN.001", PackGameRecord(old));
  EXPECT_EQ(testing::RunToEnd(near.dir.path(), {testing::kMvkillProgram}).status, 0);
  EXPECT_FALSE(near.dir.Exists("MARVOLEN.001"));
  EXPECT_THAT(near.dir.Read("MARVOLEN.LOG"),
              HasSubstr("MARVOLEN.001: gone sent to the league for 21:1/101#1"));
  ASSERT_EQ(Carry(near, far).size(), 1u);
  EXPECT_THAT(Toss(far).output, HasSubstr("1 applied"));
  EXPECT_EQ(far.League(1).state, LeagueState::kDropped);
  EXPECT_THAT(far.dir.Read("MVBULL.ASC"), Not(HasSubstr("ALICE")));
}

// A league of three through a hub that runs a door too: Near and Far link only to the hub, which
// checks each packet with its sender's secret and passes it on signed with the next link's.
TEST(TossPlay, TheHubPassesPacketsOnBetweenItsMembers) {
  constexpr FtnAddress kHub{21, 1, 100};
  LeagueBoardDir hub(kHub, "Hub BBS", {kNear, kFar});
  LeagueBoardDir near(kNear, "Near BBS", {kHub}, kHub);
  LeagueBoardDir far(kFar, "Far BBS", {kHub}, kHub);
  const auto relay = [&hub](const LeagueBoardDir& from, const LeagueBoardDir& to) {
    Carry(from, hub);
    const testing::Finished tossed = Toss(hub);
    EXPECT_EQ(tossed.status, 0) << tossed.output;
    return Carry(hub, to);
  };
  ASSERT_EQ(testing::DoorBegin(near, "ALICE"), 1);
  // The offer: the hub keeps a replica for its own callers and passes it on to Far (not back).
  ASSERT_EQ(relay(near, far).size(), 1u);
  EXPECT_TRUE(testing::NamesIn(hub.Box(kNear)).empty());
  EXPECT_EQ(hub.League(1).state, LeagueState::kWaiting);
  ASSERT_EQ(Toss(far).status, 0);
  ASSERT_EQ(far.League(1).state, LeagueState::kWaiting);
  // Far's join goes through the hub to Near; Near's `joined` comes back to Far and the hub.
  testing::DoorJoin(far, 1, "BOB");
  ASSERT_EQ(relay(far, near).size(), 1u);
  EXPECT_THAT(hub.dir.Read("MARVOLEN.LOG"), HasSubstr("passed on to 21:1/101"));
  ASSERT_EQ(Toss(near).status, 0);
  EXPECT_EQ(near.Record(1).Player2Name, "BOB");
  ASSERT_EQ(relay(near, far).size(), 1u);
  EXPECT_EQ(hub.League(1).state, LeagueState::kDropped);  // not the hub's callers' game
  ASSERT_EQ(Toss(far).status, 0);
  EXPECT_EQ(far.League(1).state, LeagueState::kPlaying);
  // Two turns, one each way, through the hub.
  testing::DoorMove(near, 1, kPlayer1Side, testing::AnyMove(near.Record(1), kPlayer1Side));
  ASSERT_EQ(relay(near, far).size(), 1u);
  ASSERT_EQ(Toss(far).status, 0);
  testing::DoorMove(far, 1, kPlayer2Side, testing::AnyMove(far.Record(1), kPlayer2Side));
  ASSERT_EQ(relay(far, near).size(), 1u);
  ASSERT_EQ(Toss(near).status, 0);
  ExpectSameGame(near, 1, far, 1);
  EXPECT_EQ(near.Record(1).MoveCount, 2);
  for (const LeagueBoardDir* board : {&hub, &near, &far}) {
    EXPECT_TRUE(PacketsIn(*board).empty());
    EXPECT_THAT(board->dir.Read("MARVOLEN.LOG"), Not(HasSubstr("refused:")));
  }
}

// Far joins the league later and asks the hub for its results with mvkill --resend HUB: the
// hub's toss writes Far every result it keeps but those of Far's own games, as often as Far asks
// (Far keeps each once). A member is no hub: an ask made of it is refused.
TEST(TossPlay, AMemberJoiningLaterAsksTheHubForTheLeaguesResults) {
  constexpr FtnAddress kHub{21, 1, 100};
  LeagueBoardDir hub(kHub, "Hub BBS", {kNear, kFar});
  LeagueBoardDir near(kNear, "Near BBS", {kHub}, kHub);
  LeagueBoardDir far(kFar, "Far BBS", {kHub}, kHub);
  hub.dir.Write("MARVOLEN.LGR",
                "21:1/101#1\t3\twin\t12-01-2026\t30\tALICE\tNear BBS\tCAROL\tHub BBS\r\n"
                "21:1/102#1\t4\tdefault\t12-02-2026\t0\tCAROL\tHub BBS\tBOB\tFar BBS\r\n"
                "21:1/100#1\t5\tdraw\t12-03-2026\t40\tCAROL\tHub BBS\tALICE\tNear BBS\r\n");
  const std::vector<std::string> ask = {testing::kMvkillProgram, "--resend", "21:1/100",
                                        far.dir.path()};
  // Far has sent nothing yet: no copies, and no results of its own.
  const testing::Finished asked = testing::RunToEnd(far.dir.path(), ask);
  EXPECT_EQ(asked.status, 0) << asked.output;
  EXPECT_EQ(asked.output,
            "League packets written again for 21:1/100: 0\nLeague results asked of 21:1/100\n");
  ASSERT_EQ(Carry(far, hub), std::vector<std::string>{"mv21-1-102_results-wanted.mvp"});
  testing::Finished tossed = Toss(hub);
  EXPECT_THAT(tossed.output, HasSubstr("League packets: 1 applied"));
  EXPECT_THAT(hub.dir.Read("MARVOLEN.LOG"),
              HasSubstr("mv21-1-102_results-wanted.mvp: league results written again for "
                        "21:1/102: 2\r\n"));
  EXPECT_TRUE(NamesIn(hub.Box(kNear)).empty());
  ASSERT_EQ(Carry(hub, far).size(), 2u);
  ASSERT_EQ(Toss(far).status, 0);
  const std::string kept = far.dir.Read("MARVOLEN.LGR");
  EXPECT_THAT(kept, HasSubstr("21:1/101#1\t3\twin"));
  EXPECT_THAT(kept, HasSubstr("21:1/100#1\t5\tdraw"));
  EXPECT_THAT(kept, Not(HasSubstr("21:1/102#1")));

  // Asked again: written again, and Far keeps nothing twice.
  ASSERT_EQ(testing::RunToEnd(far.dir.path(), ask).status, 0);
  Carry(far, hub);
  ASSERT_EQ(Toss(hub).status, 0);
  ASSERT_EQ(Carry(hub, far).size(), 2u);
  EXPECT_THAT(Toss(far).output, HasSubstr("2 dropped"));
  EXPECT_EQ(far.dir.Read("MARVOLEN.LGR"), kept);

  // Near, a member, is asked (by its hub, the one board it takes packets from): refused.
  Packet wanted;
  wanted.league = testing::kLeagueName;
  wanted.origin = wanted.from = kHub;
  wanted.dest = wanted.to = kNear;
  wanted.op = PacketOp::kResultsWanted;
  near.dir.Write("in/" + PacketFileName(wanted),
                 EncodePacket(wanted, testing::LinkSecret(kHub, kNear)).bytes);
  EXPECT_THAT(Toss(near).output, HasSubstr("1 refused by their game"));
  EXPECT_EQ(NamesIn(near.Inbound("bad")),
            std::vector<std::string>{"mv21-1-100_results-wanted.mvp"});
  EXPECT_THAT(near.dir.Read("MARVOLEN.LOG"), HasSubstr("this board is not the league's hub"));
  EXPECT_TRUE(NamesIn(near.Box(kHub)).empty());
}

// A league of three boards all linked to each other, each saying relay = no: every board gets the
// offer and its `joined` straight from the home board, and none passes a copy on to the others
// (which would refuse it, since only a hub may pass on another board's packets).
TEST(TossPlay, BoardsLinkedToEachOtherPassNothingOn) {
  LeagueBoardDir near(kNear, "Near BBS", {kFar, kThird}, std::nullopt, false);
  LeagueBoardDir far(kFar, "Far BBS", {kNear, kThird}, std::nullopt, false);
  LeagueBoardDir third(kThird, "Third BBS", {kNear, kFar}, std::nullopt, false);
  const auto no_copies_between_the_others = [&] {
    EXPECT_TRUE(testing::NamesIn(far.Box(kThird)).empty());
    EXPECT_TRUE(testing::NamesIn(third.Box(kFar)).empty());
  };
  ASSERT_EQ(testing::DoorBegin(near, "ALICE"), 1);
  ASSERT_EQ(Carry(near, far).size(), 1u);
  ASSERT_EQ(Carry(near, third).size(), 1u);
  ASSERT_EQ(Toss(far).status, 0);
  ASSERT_EQ(Toss(third).status, 0);
  no_copies_between_the_others();
  EXPECT_EQ(third.League(1).state, LeagueState::kWaiting);
  testing::DoorJoin(far, 1, "BOB");
  ASSERT_EQ(Carry(far, near).size(), 1u);
  ASSERT_EQ(Toss(near).status, 0);
  EXPECT_EQ(near.Record(1).Player2Name, "BOB");
  ASSERT_EQ(Carry(near, far).size(), 1u);
  ASSERT_EQ(Carry(near, third).size(), 1u);
  ASSERT_EQ(Toss(far).status, 0);
  ASSERT_EQ(Toss(third).status, 0);
  no_copies_between_the_others();
  EXPECT_EQ(far.League(1).state, LeagueState::kPlaying);
  EXPECT_EQ(third.League(1).state, LeagueState::kDropped);
  for (const LeagueBoardDir* board : {&near, &far, &third}) {
    EXPECT_TRUE(PacketsIn(*board).empty());
    EXPECT_THAT(board->dir.Read("MARVOLEN.LOG"), Not(HasSubstr("refused:")));
  }
}

}  // namespace
}  // namespace marvolen
