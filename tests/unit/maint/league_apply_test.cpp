#include "maint/league_apply.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/fields.h"
#include "game/move_verdict.h"
#include "tests/support/board_picture.h"

namespace marvolen {
namespace {

// These three addresses are the parts in the tests: the board that offered the game, the
// opponent's board and an outsider. The game's id contains the home address, so changing kHome
// changes the game's identity too.
constexpr FtnAddress kHome{21, 1, 101};
constexpr FtnAddress kFar{21, 1, 102};
constexpr FtnAddress kThird{21, 1, 103};
constexpr LeagueGameId kGame{kHome, 17};
// Passed as the current time, so a test can tell a newly stamped LastMoveTime from one that was
// left alone.
const std::string kNow = "12-20-26 10:04:11";

LeagueBoard Board(FtnAddress self, const char* name) {
  return {self, "DRAUGHTNET", name, Date{1, 5, 2027}};
}

// Fills in what the packets here have in common. Origin and from are set alike, as for a packet
// straight from its author; the fields that belong to one op are added by the caller.
Packet About(FtnAddress origin, std::uint32_t seq, PacketOp op) {
  Packet packet;
  packet.league = "DRAUGHTNET";
  packet.origin = packet.from = origin;
  packet.game = kGame;
  packet.seq = seq;
  packet.op = op;
  return packet;
}

// The player and board named need not be the sender's. An offer or a join names the sender's own
// caller, but a `joined` comes from the home board and names whoever got the seat, such as BOB of
// Far BBS.
Packet Named(FtnAddress origin, std::uint32_t seq, PacketOp op, const char* player,
             const char* board) {
  Packet packet = About(origin, seq, op);
  packet.player = player;
  packet.board = board;
  return packet;
}

// The first step the rules give `side` on the record's board.
std::vector<Square> FirstStep(const GameRecord& record, PlayerSide side) {
  for (int c = 0; c < 8; ++c) {
    for (int r = 0; r < 8; ++r) {
      for (int dc : {-1, 1}) {
        for (int dr : {-1, 1}) {
          const Square from{c, r};
          const Square to{c + dc, r + dr};
          if (JudgeMove(record.board, side, from, to) == Refusal::kNone) return {from, to};
        }
      }
    }
  }
  return {};
}

// The turn packet a player's board sends for `path` played on `record`.
Packet TurnOf(const GameRecord& record, FtnAddress origin, std::uint32_t seq, PlayerSide side,
              const std::vector<Square>& path, const char* message = nullptr) {
  GameRecord after = record;
  PlayPath(after, side, path);
  Packet packet = About(origin, seq, PacketOp::kTurn);
  packet.side = side;
  packet.path = LeaguePathText(path);
  packet.digest = PlayStateDigest(after);
  if (message) packet.message = message;
  return packet;
}

// The home board's game ALICE offered, and the far board's replica of it.
LeagueCopy HomeOffered() {
  LeagueCopy copy;
  SetInitialPosition(copy.record);
  copy.record.Player1Name = "ALICE";
  copy.league.id = kGame;
  copy.league.player1 = "ALICE";
  copy.league.state = LeagueState::kOffered;
  // The offer itself took 1, so the next packet this board writes about the game is number 2.
  copy.league.next_seq = 2;
  return copy;
}

// A game in play between ALICE (home, side 1) and BOB (far, side 2), as the far board holds it.
LeagueCopy FarPlaying() {
  LeagueCopy copy;
  SetInitialPosition(copy.record);
  copy.record.Player1Name = "ALICE";
  copy.record.Player2Name = "BOB";
  copy.record.Turn = kTurnPlayer1;
  copy.league.id = kGame;
  copy.league.player1 = "ALICE";
  copy.league.state = LeagueState::kPlaying;
  // The remote side is the one played on the other board. Here that is ALICE, side 1, so turns for
  // side 1 are expected from kHome and side 2 belongs to this board.
  copy.league.remote_side = 1;
  copy.league.remote_player = "ALICE";
  copy.league.remote_board = "Near BBS";
  copy.league.remote_address = kHome;
  // Each board numbers its own packets. The far board has sent its join as 1, so 2 is next; from
  // the home board it has applied the offer and the `joined`, so the last number there is 2.
  copy.league.next_seq = 2;
  copy.league.applied = {{kHome, 2}};
  return copy;
}

// A game in play between ALICE (home, side 1) and BOB (far, side 2), as the home board holds it,
// BOB to move.
LeagueCopy HomePlaying() {
  LeagueCopy copy = FarPlaying();
  copy.record.Turn = kTurnPlayer2;
  copy.league.remote_side = 2;
  copy.league.remote_player = "BOB";
  copy.league.remote_board = "Far BBS";
  copy.league.remote_address = kFar;
  copy.league.next_seq = 4;
  copy.league.applied = {{kFar, 2}};
  return copy;
}

// A packet of BOB's board that ends a game whose home is this board: the result goes to every
// board with the game's next seq, the winner first, each player with his board, today's date.
// The same packet held (a toss cut off before its league file) makes the same result again; a
// board that is not the game's home sends none.
TEST(LeagueApply, AGameEndedAtItsHomeBoardTellsEveryBoardItsResult) {
  const LeagueBoard home = Board(kHome, "Near BBS");
  LeagueCopy won_copy = HomePlaying();
  // BLUE's man at C5 jumps WHITE's last man at B4 and lands on A3.
  won_copy.record.board = testing::Picture({
      "........",
      "........",
      "..b.....",
      ".w......",
      "........",
      "........",
      "........",
      "........",
  });
  won_copy.record.Player1Pieces = 1;
  won_copy.record.Player2Pieces = 1;
  won_copy.record.MoveCount = 30;
  GameRecord given_up = HomePlaying().record;
  given_up.GameOver = 1;
  given_up.Turn = kTurnGivenUp;
  Packet giveup = About(kFar, 3, PacketOp::kGiveUp);
  giveup.side = 2;
  giveup.digest = PlayStateDigest(given_up);
  LeagueCopy asked = HomePlaying();  // ALICE offered a draw; BOB accepts
  asked.league.draw_offers = true;
  asked.draw_offer_by = 1;
  GameRecord drawn_record = asked.record;
  drawn_record.GameOver = 1;
  Packet accept = About(kFar, 3, PacketOp::kDrawAnswer);
  accept.side = 2;
  accept.draw_accepted = true;
  accept.digest = RecordDigest(drawn_record);
  const struct {
    const char* name;
    LeagueCopy copy;
    Packet packet;
    LeagueEnding ending;
    const char* first;
    const char* first_board;
    int moves;
  } cases[] = {
      {"BOB gave up", HomePlaying(), giveup, LeagueEnding::kDefault, "ALICE", "Near BBS", 0},
      {"BOB took ALICE's last piece", won_copy,
       TurnOf(won_copy.record, kFar, 3, kPlayer2Side, {{2, 5}, {0, 3}}), LeagueEnding::kWin, "BOB",
       "Far BBS", 30},
      {"BOB accepted ALICE's draw offer", asked, accept, LeagueEnding::kDraw, "ALICE", "Near BBS",
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ApplyResult ended = ApplyLeaguePacket(home, c.copy, c.packet, kNow);
    ASSERT_EQ(ended.verdict, ApplyVerdict::kApplied) << ended.reason;
    ASSERT_EQ(ended.replies.size(), 1u);
    const Packet& told = ended.replies[0];
    EXPECT_EQ(told.op, PacketOp::kResult);
    EXPECT_EQ(told.origin, kHome);
    EXPECT_FALSE(told.dest.has_value());
    EXPECT_EQ(told.seq, 4u);
    EXPECT_EQ(ended.game.league.next_seq, 5u);
    EXPECT_EQ(told.ending, c.ending);
    EXPECT_EQ(told.player, c.first);
    EXPECT_EQ(told.board, c.first_board);
    EXPECT_EQ(RemoteName(told.player, told.board) == "ALICE@Near BBS"
                  ? RemoteName(told.opponent, told.opponent_board)
                  : RemoteName(told.player, told.board),
              "BOB@Far BBS");
    EXPECT_EQ(told.date, (Date{1, 5, 2027}));
    if (c.ending != LeagueEnding::kDraw) {
      EXPECT_EQ(told.moves, c.moves);
    }
    Packet on_its_way = told;
    on_its_way.from = kHome;
    on_its_way.to = kFar;
    EXPECT_EQ(EncodePacket(on_its_way, "a-secret-of-the-link").refusal, PacketRefusal::kNone);
    // Held: the record saved, the league file not yet.
    LeagueCopy saved = c.copy;
    saved.record = ended.game.record;
    const ApplyResult again = ApplyLeaguePacket(home, saved, c.packet, kNow);
    EXPECT_EQ(again.verdict, ApplyVerdict::kHeld) << again.reason;
    ASSERT_EQ(again.replies.size(), 1u);
    EXPECT_EQ(again.replies[0].seq, told.seq);
    EXPECT_EQ(again.replies[0].ending, told.ending);
    EXPECT_EQ(again.replies[0].player, told.player);
    // Once the league file says it ended, nothing more is told (a give-up that crossed it).
    LeagueCopy ended_here = saved;
    ended_here.league = ended.game.league;
    ended_here.league.applied = c.copy.league.applied;
    EXPECT_TRUE(ApplyLeaguePacket(home, ended_here, c.packet, kNow).replies.empty());
  }
  // The other board applies the home board's ending and tells nobody: the result is the home's.
  Packet home_gave_up = About(kHome, 3, PacketOp::kGiveUp);
  home_gave_up.side = 1;
  GameRecord far_given_up = FarPlaying().record;
  far_given_up.GameOver = 1;
  far_given_up.Turn = kTurnGivenUp;
  home_gave_up.digest = PlayStateDigest(far_given_up);
  const ApplyResult far =
      ApplyLeaguePacket(Board(kFar, "Far BBS"), FarPlaying(), home_gave_up, kNow);
  ASSERT_EQ(far.verdict, ApplyVerdict::kApplied) << far.reason;
  EXPECT_TRUE(far.replies.empty());
}

TEST(LeagueApply, AnOfferBecomesAReplicaWaitingForAnOpponent) {
  // No copy is passed, since the far board has not heard of this game before; that is why the
  // result must be marked as created.
  const ApplyResult result =
      ApplyLeaguePacket(Board(kFar, "Far BBS"), std::nullopt,
                        Named(kHome, 1, PacketOp::kOffer, "ALICE", "Near BBS"), kNow);
  ASSERT_EQ(result.verdict, ApplyVerdict::kApplied);
  EXPECT_TRUE(result.created);
  GameRecord expected;
  SetInitialPosition(expected);
  expected.Player1Name = "ALICE";
  expected.LastMoveTime = kNow;
  // Comparing the whole record also shows that nothing beyond the name and the time differs from a
  // fresh starting position.
  EXPECT_EQ(result.game.record, expected);
  const LeagueGame& league = result.game.league;
  EXPECT_EQ(league.id, kGame);
  EXPECT_EQ(league.state, LeagueState::kWaiting);
  EXPECT_EQ(league.remote_side, 1);
  EXPECT_EQ(RemoteName(league.remote_player, league.remote_board), "ALICE@Near BBS");
  EXPECT_EQ(league.remote_address, kHome);
  EXPECT_EQ(league.LastApplied(kHome), 1u);
  // An empty string means that the league state is consistent, so the new replica is checked as a
  // whole as well as field by field.
  EXPECT_EQ(LeagueGameProblem(league), "");
  EXPECT_TRUE(result.replies.empty());

  // The same game offered again is no new game.
  EXPECT_EQ(ApplyLeaguePacket(Board(kFar, "Far BBS"), result.game,
                              Named(kHome, 1, PacketOp::kOffer, "ALICE", "Near BBS"), kNow)
                .verdict,
            ApplyVerdict::kRefused);
}

TEST(LeagueApply, TheHomeBoardGivesTheSeatToTheFirstJoinAndAnswersEveryBoard) {
  const LeagueBoard home = Board(kHome, "Near BBS");
  const ApplyResult first = ApplyLeaguePacket(
      home, HomeOffered(), Named(kFar, 1, PacketOp::kJoin, "BOB", "Far BBS"), kNow);
  ASSERT_EQ(first.verdict, ApplyVerdict::kApplied);
  EXPECT_TRUE(first.record_changed);
  EXPECT_EQ(first.game.record.Player2Name, "BOB");
  EXPECT_EQ(first.game.record.Turn, kTurnPlayer1);
  EXPECT_EQ(first.game.league.state, LeagueState::kPlaying);
  EXPECT_EQ(first.game.league.remote_side, 2);
  EXPECT_EQ(first.game.league.remote_address, kFar);
  EXPECT_EQ(first.game.league.LastApplied(kFar), 1u);
  EXPECT_EQ(first.game.league.next_seq, 3u);
  ASSERT_EQ(first.replies.size(), 1u);
  const Packet& joined = first.replies[0];
  EXPECT_EQ(joined.op, PacketOp::kJoined);
  EXPECT_EQ(joined.origin, kHome);
  EXPECT_EQ(joined.dest, std::nullopt);  // every board
  EXPECT_EQ(joined.seq, 2u);
  EXPECT_EQ(joined.player, "BOB");
  EXPECT_EQ(joined.board, "Far BBS");
  EXPECT_EQ(joined.address, kFar);

  // A toss killed after saving the record: the join is recognised, the same reply made again.
  LeagueCopy saved = HomeOffered();
  saved.record = first.game.record;
  const ApplyResult again =
      ApplyLeaguePacket(home, saved, Named(kFar, 1, PacketOp::kJoin, "BOB", "Far BBS"), kNow);
  EXPECT_EQ(again.verdict, ApplyVerdict::kHeld);
  EXPECT_FALSE(again.record_changed);
  EXPECT_EQ(again.game.league, first.game.league);
  EXPECT_EQ(again.replies, first.replies);
  // ... unless its answer, kept before the kill, named another board: a BOB of a third board
  // whose join came first has the seat, and this BOB's join is too late.
  saved.joined_sent = kThird;
  const ApplyResult other_bob =
      ApplyLeaguePacket(home, saved, Named(kFar, 1, PacketOp::kJoin, "BOB", "Far BBS"), kNow);
  EXPECT_EQ(other_bob.verdict, ApplyVerdict::kApplied);
  EXPECT_TRUE(other_bob.replies.empty());
  EXPECT_EQ(other_bob.game.league.state, LeagueState::kOffered);
  saved.joined_sent = kFar;
  EXPECT_EQ(ApplyLeaguePacket(home, saved, Named(kFar, 1, PacketOp::kJoin, "BOB", "Far BBS"), kNow)
                .verdict,
            ApplyVerdict::kHeld);

  // A later join from a third board: the seat is taken; its seq is recorded, nothing answered
  // (the `joined` to every board tells that board).
  const ApplyResult late = ApplyLeaguePacket(
      home, first.game, Named(kThird, 1, PacketOp::kJoin, "CAROL", "Third BBS"), kNow);
  EXPECT_EQ(late.verdict, ApplyVerdict::kApplied);
  EXPECT_FALSE(late.record_changed);
  EXPECT_EQ(late.game.record, first.game.record);
  EXPECT_EQ(late.game.league.LastApplied(kThird), 1u);
  EXPECT_EQ(late.game.league.state, LeagueState::kPlaying);
  EXPECT_TRUE(late.replies.empty());

  // A join sent to a board that is not the game's home.
  EXPECT_EQ(ApplyLeaguePacket(Board(kThird, "Third BBS"), FarPlaying(),
                              Named(kFar, 1, PacketOp::kJoin, "BOB", "Far BBS"), kNow)
                .verdict,
            ApplyVerdict::kNotOurs);
}

TEST(LeagueApply, JoinedAndGoneSettleEveryOtherBoardsReplica) {
  LeagueCopy waiting;
  SetInitialPosition(waiting.record);
  waiting.record.Player1Name = "ALICE";
  waiting.league.id = kGame;
  waiting.league.player1 = "ALICE";
  waiting.league.state = LeagueState::kWaiting;
  waiting.league.remote_side = 1;
  waiting.league.remote_address = kHome;
  waiting.league.applied = {{kHome, 1}};
  LeagueCopy join_sent = waiting;
  join_sent.record.Player2Name = "BOB";
  join_sent.league.state = LeagueState::kJoinSent;
  Packet joined_bob = Named(kHome, 2, PacketOp::kJoined, "BOB", "Far BBS");
  joined_bob.address = kFar;
  Packet older_joined_bob = joined_bob;  // an older home board's: no joiner's address
  older_joined_bob.address.reset();
  const struct {
    const char* what;
    const char* board;
    LeagueCopy copy;
    Packet packet;
    LeagueState state;
    std::string lost_player;
    int16_t turn;
  } cases[] = {
      {"our caller got the seat", "Far BBS", join_sent, joined_bob, LeagueState::kPlaying, "",
       kTurnPlayer1},
      {"our caller got the seat, an older home board says by our name", "Far BBS", join_sent,
       older_joined_bob, LeagueState::kPlaying, "", kTurnPlayer1},
      {"a caller of the same name on a board of the same name got it", "Far BBS", join_sent,
       [] {
         Packet other = Named(kHome, 2, PacketOp::kJoined, "BOB", "Far BBS");
         other.address = kThird;
         return other;
       }(),
       LeagueState::kLost, "BOB", kTurnWaiting},
      {"a caller of the same name on another board got it", "Other BBS", join_sent,
       older_joined_bob, LeagueState::kLost, "BOB", kTurnWaiting},
      {"another caller got it", "Far BBS", join_sent,
       Named(kHome, 2, PacketOp::kJoined, "CAROL", "Third BBS"), LeagueState::kLost, "BOB",
       kTurnWaiting},
      {"nobody here had joined", "Far BBS", waiting, joined_bob, LeagueState::kDropped, "",
       kTurnWaiting},
      {"gone while waiting", "Far BBS", waiting, About(kHome, 2, PacketOp::kGone),
       LeagueState::kDropped, "", kTurnWaiting},
      {"gone after our caller joined", "Far BBS", join_sent, About(kHome, 2, PacketOp::kGone),
       LeagueState::kLost, "BOB", kTurnWaiting},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ApplyResult result = ApplyLeaguePacket(Board(kFar, c.board), c.copy, c.packet, kNow);
    ASSERT_EQ(result.verdict, ApplyVerdict::kApplied);
    EXPECT_EQ(result.game.league.state, c.state);
    EXPECT_EQ(result.game.league.lost_player, c.lost_player);
    EXPECT_EQ(result.game.record.Turn, c.turn);
    EXPECT_EQ(result.game.league.LastApplied(kHome), 2u);
    EXPECT_EQ(result.game.league.Listed(), c.state == LeagueState::kPlaying);
    EXPECT_EQ(LeagueGameProblem(result.game.league), "");
    EXPECT_TRUE(result.replies.empty());
  }
}

TEST(LeagueApply, ATurnIsPlayedByTheRulesAndMustLeaveTheSendersBoard) {
  const LeagueBoard far = Board(kFar, "Far BBS");
  const LeagueCopy copy = FarPlaying();
  const std::vector<Square> step = FirstStep(copy.record, kPlayer1Side);
  ASSERT_EQ(step.size(), 2u);
  const Packet good = TurnOf(copy.record, kHome, 3, kPlayer1Side, step, "Your move, Bob");
  const ApplyResult moved = ApplyLeaguePacket(far, copy, good, kNow);
  ASSERT_EQ(moved.verdict, ApplyVerdict::kApplied) << moved.reason;
  EXPECT_TRUE(moved.record_changed);
  EXPECT_EQ(moved.game.record.MoveCount, 1);
  EXPECT_EQ(moved.game.record.Turn, kTurnPlayer2);
  EXPECT_EQ(moved.game.record.Player1Message, "Your move, Bob");
  EXPECT_EQ(moved.game.record.LastMoveTime, kNow);
  EXPECT_EQ(PlayStateDigest(moved.game.record), good.digest);
  EXPECT_EQ(moved.game.league.LastApplied(kHome), 3u);
  ASSERT_TRUE(moved.turn.has_value());
  EXPECT_EQ(moved.turn->Number, 1);
  EXPECT_EQ(moved.turn->Path, step);
  EXPECT_EQ(moved.score, ScoreLine::kNone);

  // The same turn on the record that already holds it: only its seq.
  LeagueCopy saved = copy;
  saved.record = moved.game.record;
  const ApplyResult held = ApplyLeaguePacket(far, saved, good, kNow);
  EXPECT_EQ(held.verdict, ApplyVerdict::kHeld);
  EXPECT_FALSE(held.record_changed);
  EXPECT_EQ(held.game.league.LastApplied(kHome), 3u);

  Packet other_digest = good;
  other_digest.digest[0] = other_digest.digest[0] == '0' ? '1' : '0';
  Packet illegal = good;
  illegal.path = "A1-B2";
  illegal.digest = PlayStateDigest(copy.record);
  illegal.digest[5] = illegal.digest[5] == 'a' ? 'b' : 'a';
  // WHITE's man, one step forwards already, stepping back to where it stood.
  LeagueCopy stepped = copy;
  PlayPath(stepped.record, kPlayer1Side, step);
  stepped.record.Turn = kTurnPlayer1;
  Packet backwards = good;
  backwards.path = LeaguePathText({step[1], step[0]});
  Packet own_side =
      TurnOf(copy.record, kHome, 3, kPlayer2Side, FirstStep(copy.record, kPlayer2Side));
  Packet from_elsewhere = good;
  from_elsewhere.origin = kThird;
  LeagueCopy blue_to_move = copy;
  blue_to_move.record.Turn = kTurnPlayer2;
  LeagueCopy not_in_play = copy;
  not_in_play.league.state = LeagueState::kWaiting;
  const struct {
    const char* what;
    LeagueCopy copy;
    Packet packet;
  } refused[] = {
      {"another board after the move", copy, other_digest},
      {"a path with no piece to move", copy, illegal},
      {"a man stepping backwards", stepped, backwards},
      {"a move for this board's own player", copy, own_side},
      {"from a board not the other player's", copy, from_elsewhere},
      {"not that side's turn", blue_to_move, good},
      {"a game not in play here", not_in_play, good},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    const ApplyResult result = ApplyLeaguePacket(far, c.copy, c.packet, kNow);
    EXPECT_EQ(result.verdict, ApplyVerdict::kRefused);
    EXPECT_FALSE(result.reason.empty());
  }
  // A turn about a game this board does not have, and one of this board's own.
  EXPECT_EQ(ApplyLeaguePacket(far, std::nullopt, good, kNow).verdict, ApplyVerdict::kNotOurs);
  Packet own = good;
  own.origin = kFar;
  EXPECT_EQ(ApplyLeaguePacket(far, copy, own, kNow).verdict, ApplyVerdict::kNotOurs);
}

TEST(LeagueApply, TakingTheLastPieceWinsWithTheMoveCountTheDoorWrites) {
  LeagueCopy copy = FarPlaying();
  copy.record.board = testing::Picture({
      "........",
      "........",
      "........",
      "........",
      "........",
      "..b.....",
      ".w......",
      "........",
  });
  copy.record.Player1Pieces = 1;
  copy.record.Player2Pieces = 1;
  copy.record.MoveCount = 30;
  // WHITE's man at G1 jumps BLUE's last man at F2 and lands on E3.
  const std::vector<Square> jump{{1, 1}, {3, 3}};
  const ApplyResult won = ApplyLeaguePacket(
      Board(kFar, "Far BBS"), copy, TurnOf(copy.record, kHome, 3, kPlayer1Side, jump), kNow);
  ASSERT_EQ(won.verdict, ApplyVerdict::kApplied) << won.reason;
  EXPECT_EQ(won.game.record.GameOver, 1);
  EXPECT_EQ(won.game.record.Player2Pieces, 0);
  EXPECT_EQ(won.game.record.MoveCount, 31);
  EXPECT_EQ(won.game.league.state, LeagueState::kEnded);
  EXPECT_EQ(won.score, ScoreLine::kWin);
  EXPECT_EQ(won.winner, "ALICE");
  EXPECT_EQ(won.loser, "BOB");
  EXPECT_EQ(won.moves, 30);
  EXPECT_EQ(won.winner_side, 1);
}

// With the game's no_move_loses (its home board's, from the offer) a turn that leaves the
// opponent no legal move wins as the door's dialogue declares it; without it, or when the
// opponent can still move (a capture is a move), the game goes on. A turn its board saved unwon
// (cut off by the end of the call) is taken as the sender saved it.
TEST(LeagueApply, ATurnThatLeavesTheOpponentNoLegalMoveWinsUnderTheGamesRule) {
  const auto boxed_man = testing::Picture({
      "........",
      "........",
      "........",
      "........",
      "........",
      ".......b",
      "........",
      ".....w.w",
  });
  const auto boxed_king = testing::Picture({
      ".......B",
      "........",
      ".....w.w",
      "........",
      "........",
      "........",
      "........",
      "........",
  });
  const std::vector<Square> close_man{{7, 0}, {6, 1}};   // H7-G6: H5 stays taken
  const std::vector<Square> open_jump{{5, 0}, {6, 1}};   // H5-G6: H5 empties for BLUE's jump
  const std::vector<Square> close_king{{7, 5}, {6, 6}};  // C7-B6: its jump lands on C5, taken
  struct Case {
    const char* what;
    decltype(GameRecord::board) board;
    std::vector<Square> path;
    bool rule;
    bool sender_won;  // the sender's board saved the game won
    bool won;
  } cases[] = {
      {"a man boxed in by the edge and two men", boxed_man, close_man, true, true, true},
      {"the same under the classic rule", boxed_man, close_man, false, false, false},
      {"a king boxed in its corner", boxed_king, close_king, true, true, true},
      {"a man that can only capture", boxed_man, open_jump, true, false, false},
      {"a turn saved unwon, cut off by its call", boxed_man, close_man, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LeagueCopy copy = FarPlaying();
    copy.league.no_move_loses = c.rule;
    copy.record.board = c.board;
    copy.record.Player1Pieces = 2;
    copy.record.Player2Pieces = 1;
    copy.record.MoveCount = 20;
    GameRecord sender = copy.record;
    ASSERT_EQ(PlayPath(sender, kPlayer1Side, c.path, c.sender_won).refusal, Refusal::kNone);
    Packet turn = About(kHome, 3, PacketOp::kTurn);
    turn.side = 1;
    turn.path = LeaguePathText(c.path);
    turn.digest = RecordDigest(sender);
    const ApplyResult result = ApplyLeaguePacket(Board(kFar, "Far BBS"), copy, turn, kNow);
    ASSERT_EQ(result.verdict, ApplyVerdict::kApplied) << result.reason;
    EXPECT_EQ(RecordDigest(result.game.record), turn.digest);
    EXPECT_EQ(result.game.record.GameOver, c.won ? 1 : 0);
    EXPECT_EQ(result.game.record.MoveCount, 21);
    EXPECT_EQ(result.game.record.Turn, kTurnPlayer2);
    EXPECT_EQ(result.game.league.state, c.won ? LeagueState::kEnded : LeagueState::kPlaying);
    EXPECT_EQ(result.score, c.won ? ScoreLine::kWin : ScoreLine::kNone);
    if (c.won) {
      EXPECT_EQ(result.winner, "ALICE");
      EXPECT_EQ(result.loser, "BOB");
      EXPECT_EQ(result.moves, 20);
      EXPECT_EQ(result.winner_side, 1);
    }
  }
}

// The blocked side's board ends a game he opens without a legal move (a turn saved unwon) and
// tells the other by his `giveup`: under the game's rule that is his loss as the door declared
// it, the record left as his board saved it (the turn still his) and the other side's win line;
// under the classic rule it is a give-up.
TEST(LeagueApply, TheGiveUpOfASideWithNoLegalMoveIsItsLossUnderTheGamesRule) {
  const LeagueBoard far = Board(kFar, "Far BBS");
  for (const bool rule : {true, false}) {
    SCOPED_TRACE(rule ? "no_move_loses" : "classic");
    LeagueCopy copy = FarPlaying();
    copy.league.no_move_loses = rule;
    // ALICE's man at B0 has BOB's man on A1 ahead and the edge beside it.
    copy.record.board = testing::Picture({
        ".b......",
        "w.......",
        "........",
        "........",
        "........",
        "........",
        "........",
        "........",
    });
    copy.record.Player1Pieces = 1;
    copy.record.Player2Pieces = 1;
    copy.record.MoveCount = 20;
    GameRecord sender = copy.record;
    sender.GameOver = 1;
    if (!rule) sender.Turn = kTurnGivenUp;
    Packet giveup = About(kHome, 3, PacketOp::kGiveUp);
    giveup.side = 1;
    giveup.digest = RecordDigest(sender);
    const ApplyResult ended = ApplyLeaguePacket(far, copy, giveup, kNow);
    ASSERT_EQ(ended.verdict, ApplyVerdict::kApplied) << ended.reason;
    EXPECT_EQ(RecordDigest(ended.game.record), giveup.digest);
    EXPECT_EQ(ended.game.league.state, LeagueState::kEnded);
    EXPECT_EQ(ended.score, rule ? ScoreLine::kWin : ScoreLine::kDefault);
    EXPECT_EQ(ended.winner, "BOB");
    EXPECT_EQ(ended.loser, "ALICE");
    EXPECT_EQ(ended.winner_side, 2);
    if (rule) {
      EXPECT_EQ(ended.moves, 19);  // counted as the capture of the last piece counts
    }
    // Again on the saved record: held, its line still asked for.
    const ApplyResult again = ApplyLeaguePacket(far, ended.game, giveup, kNow);
    EXPECT_EQ(again.verdict, ApplyVerdict::kHeld) << again.reason;
    EXPECT_EQ(again.score, ended.score);
  }
}

TEST(LeagueApply, MessagesAndGivingUp) {
  const LeagueBoard far = Board(kFar, "Far BBS");
  const LeagueCopy copy = FarPlaying();
  Packet message = About(kHome, 3, PacketOp::kMessage);
  message.side = 1;
  message.message = "Back next week";
  const ApplyResult said = ApplyLeaguePacket(far, copy, message, kNow);
  ASSERT_EQ(said.verdict, ApplyVerdict::kApplied);
  EXPECT_EQ(said.game.record.Player1Message, "Back next week");
  EXPECT_EQ(said.game.record.Player2Message, copy.record.Player2Message);
  EXPECT_EQ(ApplyLeaguePacket(far, said.game, message, kNow).verdict, ApplyVerdict::kHeld);

  GameRecord given_up = copy.record;
  given_up.GameOver = 1;
  given_up.Turn = kTurnGivenUp;
  Packet giveup = About(kHome, 3, PacketOp::kGiveUp);
  giveup.side = 1;
  giveup.digest = PlayStateDigest(given_up);
  const ApplyResult gave = ApplyLeaguePacket(far, copy, giveup, kNow);
  ASSERT_EQ(gave.verdict, ApplyVerdict::kApplied);
  EXPECT_EQ(PlayStateDigest(gave.game.record), giveup.digest);
  EXPECT_EQ(gave.game.league.state, LeagueState::kEnded);
  EXPECT_EQ(gave.score, ScoreLine::kDefault);
  EXPECT_EQ(gave.winner, "BOB");
  EXPECT_EQ(gave.loser, "ALICE");
  EXPECT_EQ(gave.winner_side, 2);
  ASSERT_TRUE(gave.turn.has_value());
  EXPECT_EQ(gave.turn->Kind, TurnKind::kGiveUp);
  // Again on the saved record: held, and the score line is still asked for (if it is missing).
  const ApplyResult again = ApplyLeaguePacket(far, gave.game, giveup, kNow);
  EXPECT_EQ(again.verdict, ApplyVerdict::kHeld);
  EXPECT_EQ(again.score, ScoreLine::kDefault);
  // A move after the give-up (it crossed it): nothing for this board to play.
  const Packet late =
      TurnOf(copy.record, kHome, 4, kPlayer1Side, FirstStep(copy.record, kPlayer1Side));
  EXPECT_EQ(ApplyLeaguePacket(far, gave.game, late, kNow).verdict, ApplyVerdict::kNotOurs);
}

// Every packet that ends a visit carries the sender's message slot, and a turn's digest covers
// both slots: the two records stay equal, and a record that is not the sender's holds the game.
TEST(LeagueApply, BothRecordsKeepTheSameMessageSlots) {
  const LeagueBoard far = Board(kFar, "Far BBS");
  LeagueCopy copy = FarPlaying();
  copy.record.Player1Message = "Your move, Bob";  // ALICE's message of her last visit
  copy.record.Player2Message = "Thanks";          // BOB's answer, which ALICE's board has
  const std::vector<Square> step = FirstStep(copy.record, kPlayer1Side);
  // ALICE read BOB's answer (her slot cleared) and moved without a message.
  GameRecord sender = copy.record;
  PlayPath(sender, kPlayer1Side, step);
  sender.Player1Message = "**";
  Packet turn = TurnOf(copy.record, kHome, 3, kPlayer1Side, step);
  turn.digest = RecordDigest(sender);
  const ApplyResult moved = ApplyLeaguePacket(far, copy, turn, kNow);
  ASSERT_EQ(moved.verdict, ApplyVerdict::kApplied) << moved.reason;
  EXPECT_EQ(moved.game.record.Player1Message, "**");
  EXPECT_EQ(moved.game.record.Player2Message, "Thanks");
  EXPECT_EQ(RecordDigest(moved.game.record), turn.digest);
  EXPECT_EQ(ApplyLeaguePacket(far, LeagueCopy{moved.game.record, copy.league, {}, 0, std::nullopt},
                              turn, kNow)
                .verdict,
            ApplyVerdict::kHeld);

  // BOB left another message meanwhile, which ALICE had not had: his slot as his last packet
  // before it left it (from interbbs/sent/) makes her record; the turn is applied, his slot kept.
  LeagueCopy crossed = copy;
  crossed.record.Player2Message = "Back next week";
  const ApplyResult asked = ApplyLeaguePacket(far, crossed, turn, kNow);
  EXPECT_EQ(asked.verdict, ApplyVerdict::kRefused);
  EXPECT_TRUE(asked.slots_wanted);
  crossed.slots_sent = {"**", "Thanks", "Back next week"};
  const ApplyResult crossing = ApplyLeaguePacket(far, crossed, turn, kNow);
  ASSERT_EQ(crossing.verdict, ApplyVerdict::kApplied) << crossing.reason;
  EXPECT_EQ(crossing.game.record.Player2Message, "Back next week");

  // A record whose slot of ALICE's differs from hers (a packet that never told it): held.
  Packet told_nothing = turn;
  told_nothing.digest = RecordDigest([&] {
    GameRecord kept = sender;
    kept.Player1Message = "Your move, Bob";
    return kept;
  }());
  crossed.slots_sent = {"**", "Thanks", "Back next week"};
  const ApplyResult held = ApplyLeaguePacket(far, crossed, told_nothing, kNow);
  EXPECT_EQ(held.verdict, ApplyVerdict::kRefused);
  EXPECT_FALSE(held.slots_wanted);
  EXPECT_THAT(held.reason, ::testing::HasSubstr("held for the sysop"));

  // A give-up carries the giver's slot as his visit left it; none is "**".
  for (const std::optional<std::string>& slot :
       {std::optional<std::string>{}, std::optional<std::string>{"Good game"}}) {
    SCOPED_TRACE(slot.value_or("no message line"));
    Packet giveup = About(kHome, 3, PacketOp::kGiveUp);
    giveup.side = 1;
    giveup.message = slot;
    GameRecord given_up = copy.record;
    given_up.Player1Message = slot.value_or("**");
    giveup.digest = RecordDigest(given_up);
    const ApplyResult gave = ApplyLeaguePacket(far, copy, giveup, kNow);
    ASSERT_EQ(gave.verdict, ApplyVerdict::kApplied);
    EXPECT_EQ(gave.game.record.Player1Message, slot.value_or("**"));
  }

  // The home board's `joined` carries the home player's slot (a message left while the game
  // waited) to the joiner's board.
  LeagueCopy join_sent = FarPlaying();
  join_sent.league.state = LeagueState::kJoinSent;
  join_sent.record.Turn = kTurnWaiting;
  Packet joined = Named(kHome, 2, PacketOp::kJoined, "BOB", "Far BBS");
  joined.address = kFar;
  joined.message = "Welcome, whoever";
  const ApplyResult seated = ApplyLeaguePacket(far, join_sent, joined, kNow);
  ASSERT_EQ(seated.verdict, ApplyVerdict::kApplied);
  EXPECT_EQ(seated.game.record.Player1Message, "Welcome, whoever");
  LeagueCopy home = HomeOffered();
  home.record.Player1Message = "Welcome, whoever";
  const ApplyResult answered = ApplyLeaguePacket(
      Board(kHome, "Near BBS"), home, Named(kFar, 1, PacketOp::kJoin, "BOB", "Far BBS"), kNow);
  ASSERT_EQ(answered.replies.size(), 1u);
  EXPECT_EQ(answered.replies[0].message, "Welcome, whoever");
}

// A draw offer passes the turn; its answer ends the game drawn or gives the turn back, with the
// ending file's lines the door writes; both only under the game's rules (the home board's).
TEST(LeagueApply, DrawOffersAndTheirAnswers) {
  const LeagueBoard far = Board(kFar, "Far BBS");
  LeagueCopy copy = FarPlaying();  // ALICE (home, side 1) to move
  copy.league.draw_offers = true;
  const auto sent = [&](PacketOp op, const GameRecord& after, bool accepted = false) {
    Packet packet = About(kHome, 3, op);
    packet.side = 1;
    packet.draw_accepted = accepted;
    packet.digest = RecordDigest(after);
    return packet;
  };
  GameRecord offered_record = copy.record;
  offered_record.Turn = kTurnPlayer2;
  const Packet offer = sent(PacketOp::kDrawOffer, offered_record);
  const ApplyResult offered = ApplyLeaguePacket(far, copy, offer, kNow);
  ASSERT_EQ(offered.verdict, ApplyVerdict::kApplied) << offered.reason;
  EXPECT_EQ(offered.game.record.Turn, kTurnPlayer2);
  ASSERT_TRUE(offered.ending_before.has_value());
  EXPECT_EQ(offered.ending_before->Word, EndingWord::kOffer);
  EXPECT_EQ(offered.ending_before->Side, 1);
  EXPECT_EQ(ApplyLeaguePacket(far, offered.game, offer, kNow).verdict, ApplyVerdict::kHeld);

  // BOB offered, here on Far (side 2); ALICE's answer comes: accepted, or declined.
  LeagueCopy asked = copy;
  asked.draw_offer_by = 2;
  GameRecord drawn_record = copy.record;
  drawn_record.GameOver = 1;
  const ApplyResult drawn =
      ApplyLeaguePacket(far, asked, sent(PacketOp::kDrawAnswer, drawn_record, true), kNow);
  ASSERT_EQ(drawn.verdict, ApplyVerdict::kApplied) << drawn.reason;
  EXPECT_EQ(drawn.game.record.GameOver, 1);
  EXPECT_TRUE(drawn.drawn);
  EXPECT_EQ(drawn.score, ScoreLine::kDraw);
  EXPECT_EQ(drawn.game.league.state, LeagueState::kEnded);
  ASSERT_TRUE(drawn.ending_before.has_value());
  EXPECT_EQ(drawn.ending_before->Word, EndingWord::kDrawn);
  GameRecord declined_record = copy.record;
  declined_record.Turn = kTurnPlayer2;
  const ApplyResult declined =
      ApplyLeaguePacket(far, asked, sent(PacketOp::kDrawAnswer, declined_record), kNow);
  ASSERT_EQ(declined.verdict, ApplyVerdict::kApplied) << declined.reason;
  EXPECT_EQ(declined.game.record.Turn, kTurnPlayer2);
  EXPECT_FALSE(declined.ending_before.has_value());
  ASSERT_TRUE(declined.ending_after.has_value());
  EXPECT_EQ(declined.ending_after->Word, EndingWord::kDeclined);
  EXPECT_EQ(declined.ending_after->Side, 2);

  LeagueCopy no_draws = copy;
  no_draws.league.draw_offers = false;
  LeagueCopy not_asked = copy;
  LeagueCopy blue_to_move = copy;  // (a record the offer's save never made)
  blue_to_move.record.Turn = kTurnPlayer2;
  blue_to_move.record.MoveCount = 5;
  const struct {
    const char* what;
    LeagueCopy copy;
    Packet packet;
  } refused[] = {
      {"an offer in a game without draw offers", no_draws, offer},
      {"an offer out of turn", blue_to_move, offer},
      {"an answer without an offer", not_asked, sent(PacketOp::kDrawAnswer, drawn_record, true)},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ApplyLeaguePacket(far, c.copy, c.packet, kNow).verdict, ApplyVerdict::kRefused);
  }
  // The offer of the home board's rules goes with the replica.
  Packet offer_with_draws = Named(kHome, 1, PacketOp::kOffer, "ALICE", "Near BBS");
  offer_with_draws.draw_offers = true;
  EXPECT_TRUE(ApplyLeaguePacket(far, std::nullopt, offer_with_draws, kNow).game.league.draw_offers);
}

// The home board alone judges a league game's deadline and idle limit: its loss on time and its
// `gone` for a game in play end the game on this board.
TEST(LeagueApply, TheHomeBoardsLossOnTimeAndIdleEndTheGameHere) {
  const LeagueBoard far = Board(kFar, "Far BBS");
  LeagueCopy copy = FarPlaying();  // ALICE (home, side 1) to move
  copy.league.days_per_move = 3;
  GameRecord over = copy.record;
  over.GameOver = 1;
  Packet lost = About(kHome, 3, PacketOp::kTimeLost);
  lost.side = 1;
  lost.digest = RecordDigest(over);
  const ApplyResult ended = ApplyLeaguePacket(far, copy, lost, kNow);
  ASSERT_EQ(ended.verdict, ApplyVerdict::kApplied) << ended.reason;
  EXPECT_EQ(ended.game.record.GameOver, 1);
  EXPECT_EQ(ended.game.league.state, LeagueState::kEnded);
  EXPECT_EQ(ended.score, ScoreLine::kTime);
  EXPECT_EQ(ended.winner, "BOB");
  EXPECT_EQ(ended.loser, "ALICE");
  EXPECT_EQ(ended.winner_side, 2);
  ASSERT_TRUE(ended.ending_before.has_value());
  EXPECT_EQ(ended.ending_before->Word, EndingWord::kTime);
  const ApplyResult again = ApplyLeaguePacket(far, ended.game, lost, kNow);
  EXPECT_EQ(again.verdict, ApplyVerdict::kHeld);
  EXPECT_EQ(again.score, ScoreLine::kTime);  // written unless the scoreboard has it

  LeagueCopy no_deadline = copy;
  no_deadline.league.days_per_move = 0;
  Packet not_to_move = lost;
  not_to_move.side = 2;
  EXPECT_EQ(ApplyLeaguePacket(far, no_deadline, lost, kNow).verdict, ApplyVerdict::kRefused);
  EXPECT_EQ(ApplyLeaguePacket(far, copy, not_to_move, kNow).verdict, ApplyVerdict::kRefused);

  // Deleted as idle at home while in play: dropped here, deleted by this board's daily run.
  const ApplyResult gone = ApplyLeaguePacket(far, copy, About(kHome, 3, PacketOp::kGone), kNow);
  ASSERT_EQ(gone.verdict, ApplyVerdict::kApplied);
  EXPECT_EQ(gone.game.league.state, LeagueState::kDropped);
}

// The home board's sysop ended the game (mvkill --end): this board ends it as the home board
// saved it, a win by default for either side or, under the game's draw offers, a draw; the same
// packet on the saved record is held.
TEST(LeagueApply, TheHomeBoardsSysopEndIsTheDefaultOrTheDrawItDecided) {
  const LeagueBoard far = Board(kFar, "Far BBS");
  struct Case {
    const char* what;
    int side;  // the loser's, or the side to move of a draw
    LeagueEnding ending;
    bool draw_offers;
    ApplyVerdict verdict;
    ScoreLine score;
    int winner_side;
    int16_t turn;  // the record's, ended
  };
  for (const Case& c : {
           Case{"this board's player loses", 2, LeagueEnding::kDefault, false,
                ApplyVerdict::kApplied, ScoreLine::kDefault, 1, kTurnGivenUp},
           Case{"the home board's player loses", 1, LeagueEnding::kDefault, false,
                ApplyVerdict::kApplied, ScoreLine::kDefault, 2, kTurnGivenUp},
           Case{"a draw", 1, LeagueEnding::kDraw, true, ApplyVerdict::kApplied, ScoreLine::kDraw, 0,
                kTurnPlayer1},
           Case{"a draw without draw offers", 1, LeagueEnding::kDraw, false, ApplyVerdict::kRefused,
                ScoreLine::kNone, 0, kTurnPlayer1},
           Case{"a draw with the side not to move", 2, LeagueEnding::kDraw, true,
                ApplyVerdict::kRefused, ScoreLine::kNone, 0, kTurnPlayer1},
       }) {
    SCOPED_TRACE(c.what);
    LeagueCopy copy = FarPlaying();  // ALICE (home, side 1) to move
    copy.league.draw_offers = c.draw_offers;
    GameRecord ended = copy.record;
    ended.GameOver = 1;
    ended.Turn = c.turn;
    Packet end = About(kHome, 3, PacketOp::kSysopEnd);
    end.side = c.side;
    end.ending = c.ending;
    end.digest = RecordDigest(ended);
    const ApplyResult result = ApplyLeaguePacket(far, copy, end, kNow);
    ASSERT_EQ(result.verdict, c.verdict) << result.reason;
    if (c.verdict != ApplyVerdict::kApplied) {
      EXPECT_FALSE(result.record_changed);
      continue;
    }
    EXPECT_EQ(RecordDigest(result.game.record), end.digest);
    EXPECT_EQ(result.game.league.state, LeagueState::kEnded);
    EXPECT_EQ(result.score, c.score);
    EXPECT_EQ(result.winner_side, c.winner_side);
    EXPECT_EQ(result.drawn, c.ending == LeagueEnding::kDraw);
    ASSERT_TRUE(result.turn.has_value());
    EXPECT_EQ(result.turn->Word,
              c.ending == LeagueEnding::kDraw ? "DRAWN-BY-SYSOP" : "WON-BY-SYSOP");
    // A win by default names the winner; a draw, both players in seat order.
    EXPECT_EQ(result.winner, c.winner_side == 2 ? "BOB" : "ALICE");
    const ApplyResult again = ApplyLeaguePacket(far, result.game, end, kNow);
    EXPECT_EQ(again.verdict, ApplyVerdict::kHeld) << again.reason;
    EXPECT_EQ(again.score, c.score);
  }
  // Only the game's home board ends it so, even when a packet of another says it is.
  Packet forged = About(kThird, 1, PacketOp::kSysopEnd);
  forged.side = 2;
  forged.ending = LeagueEnding::kDefault;
  EXPECT_EQ(ApplyLeaguePacket(far, FarPlaying(), forged, kNow).verdict, ApplyVerdict::kRefused);
}

TEST(LeagueApply, AGiveUpThatCrossedAMoveOfThisBoardsEndsTheGameAndIsHeldAfter) {
  const LeagueBoard far = Board(kFar, "Far BBS");
  // The position the home board knew when its player gave up. The digest is made from it and so
  // cannot match a board where another move has been played.
  const LeagueCopy seen = FarPlaying();
  GameRecord given_up = seen.record;
  given_up.GameOver = 1;
  given_up.Turn = kTurnGivenUp;
  Packet giveup = About(kHome, 3, PacketOp::kGiveUp);
  giveup.side = 1;
  giveup.digest = PlayStateDigest(given_up);
  LeagueCopy moved = seen;  // this board's player moved before the give-up came
  // Raising the count from 0 to 1 is enough to stand for the crossing move; the squares are left
  // as they were.
  ++moved.record.MoveCount;
  const ApplyResult gave = ApplyLeaguePacket(far, moved, giveup, kNow);
  ASSERT_EQ(gave.verdict, ApplyVerdict::kApplied);
  // A give-up is accepted despite the different position, unlike a turn, which is refused when the
  // digest does not fit. The reason records that the two crossed.
  EXPECT_EQ(gave.reason, "given up (crossing a move of this board's)");
  EXPECT_TRUE(gave.record_changed);
  EXPECT_EQ(gave.game.record.Turn, kTurnGivenUp);
  EXPECT_EQ(gave.game.record.GameOver, 1);
  EXPECT_EQ(gave.game.record.LastMoveTime, kNow);
  EXPECT_EQ(gave.winner, "BOB");
  EXPECT_EQ(gave.winner_side, 2);
  // The same packet on the saved record (a toss killed before its seq was recorded).
  const ApplyResult held = ApplyLeaguePacket(far, gave.game, giveup, "01-01-27 00:00:00");
  ASSERT_EQ(held.verdict, ApplyVerdict::kHeld);
  EXPECT_EQ(held.reason, "given up");
  EXPECT_FALSE(held.record_changed);
  EXPECT_EQ(held.game.record.LastMoveTime, kNow);
  EXPECT_EQ(held.game.league.state, LeagueState::kEnded);
  ASSERT_TRUE(held.turn.has_value());
  // Giving up adds no move, so its turn is reported under the count already reached, which is 1
  // here.
  EXPECT_EQ(held.turn->Number, moved.record.MoveCount);
  EXPECT_EQ(held.turn->Side, 1);
  EXPECT_EQ(held.turn->Kind, TurnKind::kGiveUp);
  EXPECT_EQ(held.score, ScoreLine::kDefault);
  EXPECT_EQ(held.loser, "ALICE");
  EXPECT_EQ(held.winner_side, 2);
}

TEST(LeagueApply, ABoardLeavingEndsItsGamesAndDropsItsOffers) {
  // Built from the game in play by emptying the second seat again; "**" is the name of a seat
  // still open.
  LeagueCopy waiting = FarPlaying();
  waiting.record.Player2Name = "**";
  waiting.record.Turn = kTurnWaiting;
  waiting.league.state = LeagueState::kWaiting;
  LeagueCopy join_sent = waiting;
  join_sent.record.Player2Name = "BOB";
  join_sent.league.state = LeagueState::kJoinSent;
  const struct {
    const char* what;
    // `self` is the board that does the work and `left` the one that leaves. They are equal when
    // this board itself leaves the league.
    FtnAddress self;
    LeagueCopy copy;
    FtnAddress left;
    ApplyVerdict verdict;
    LeagueState state;
    int gave_up;         // the side that gave up; 0: none
    const char* winner;  // the scoreboard's winner; "" none
    bool gone;           // a `gone` goes to every board
  } cases[] = {
      {"the other player's board left", kFar, FarPlaying(), kHome, ApplyVerdict::kApplied,
       LeagueState::kEnded, 1, "BOB", false},
      {"this board leaves", kFar, FarPlaying(), kFar, ApplyVerdict::kApplied, LeagueState::kEnded,
       2, "ALICE", false},
      {"a third board left", kFar, FarPlaying(), kThird, ApplyVerdict::kNotOurs,
       LeagueState::kPlaying, 0, "", false},
      {"the home of a waiting replica left", kFar, waiting, kHome, ApplyVerdict::kApplied,
       LeagueState::kDropped, 0, "", false},
      {"the home of a replica our caller joined left", kFar, join_sent, kHome,
       ApplyVerdict::kApplied, LeagueState::kLost, 0, "", false},
      {"this board leaves with an offer waiting", kHome, HomeOffered(), kHome,
       ApplyVerdict::kApplied, LeagueState::kEnded, 1, "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Every row uses the same board name, so the outcomes depend on the addresses.
    const ApplyResult result = ApplyBoardLeft(Board(c.self, "A BBS"), c.copy, c.left, kNow);
    ASSERT_EQ(result.verdict, c.verdict);
    // For a board with no part in the game the verdict is the whole expectation, so the row's
    // other values are not compared.
    if (c.verdict != ApplyVerdict::kApplied) continue;
    EXPECT_EQ(result.game.league.state, c.state);
    EXPECT_EQ(result.game.league.applied, c.copy.league.applied);  // no seq
    // Checked in both directions: a given-up game must show it, and a replica that was dropped or
    // lost must not.
    EXPECT_EQ(result.game.record.Turn == kTurnGivenUp, c.gave_up != 0);
    if (c.gave_up != 0) {
      ASSERT_TRUE(result.turn.has_value());
      EXPECT_EQ(result.turn->Side, c.gave_up);
      EXPECT_EQ(result.turn->Kind, TurnKind::kGiveUp);
    }
    EXPECT_EQ(result.winner, c.winner);
    // No winner means no score line. The withdrawn offer shows why this is separate from gave_up:
    // side 1 gives up there, but nobody had joined to win.
    EXPECT_EQ(result.score, std::string(c.winner).empty() ? ScoreLine::kNone : ScoreLine::kDefault);
    // A `gone` is needed only for an offer still open, because other boards may hold replicas of
    // it. It takes the offer's next number, 2.
    ASSERT_EQ(result.replies.size(), c.gone ? 1u : 0u);
    if (c.gone) {
      EXPECT_EQ(result.replies[0].op, PacketOp::kGone);
      EXPECT_EQ(result.replies[0].dest, std::nullopt);
      EXPECT_EQ(result.replies[0].seq, 2u);
    }
    EXPECT_EQ(LeagueGameProblem(result.game.league), "");
  }
}

}  // namespace
}  // namespace marvolen
