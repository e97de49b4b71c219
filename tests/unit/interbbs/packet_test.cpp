/*
 * Pins the text form of league packets, the signature over it and the reasons a board gives when
 * it refuses one. Builders make good packets, the encoder turns them into bytes, and the bad cases
 * edit that text and mostly sign it again. ParsePacket judges the form alone, while ReadPacket
 * also holds the packet against the reading board's league, links and secrets. JudgeSequence comes
 * last, on a packet read without refusal. Other tests hold the encoder to the same rules and fix
 * the wire names, the file names and the cleaning of free text.
 */
#include "interbbs/packet.h"

#include <gtest/gtest.h>

#include <string>

#include "interbbs/crypto.h"

namespace marvolen {
namespace {

constexpr FtnAddress kHub{21, 1, 100};
constexpr FtnAddress kBoardA{21, 1, 101};
constexpr FtnAddress kBoardB{21, 1, 102};
// C is no link of B in these tests, so what it sends is good for B only when the hub passes it on.
constexpr FtnAddress kBoardC{21, 1, 103};
const std::string kSecretAB = "a-and-b-share-this-one";
const std::string kSecretHubB = "the-hub-and-b-share-this";

// Board B: linked directly with A, and with the hub, which passes on C's packets.
InterBbsSettings BoardB() {
  InterBbsSettings b;
  b.league = "DRAUGHTNET";
  b.address = kBoardB;
  // Each link has a secret of its own, and the reader picks it by the packet's from line and not
  // by its origin: C's move passed on by the hub is signed with the hub's secret.
  b.links = {{kBoardA, kSecretAB}, {kHub, kSecretHubB}};
  // The hub may hand on a packet of another board's origin. The same kind of packet from A, which
  // is a link but not the hub, is refused as kForeignOrigin.
  b.hub = kHub;
  return b;
}

// The form wants hex digits in lower case: the same length of capital C is refused below as a bad
// value.
const std::string kDigest(64, 'c');

// A's move in its game 17 against B's caller: the packet every bad one below is made from.
Packet TurnFromA() {
  Packet p;
  p.league = "DRAUGHTNET";
  p.origin = kBoardA;
  p.dest = kBoardB;
  p.from = kBoardA;
  p.to = kBoardB;
  p.game = {kBoardA, 17};
  // Most cases below judge this seq against a last applied of 3, which makes 4 the next in line.
  p.seq = 4;
  p.op = PacketOp::kTurn;
  p.side = 1;
  p.path = "F2-E3";
  p.message = "Your move, Bob!";
  p.digest = kDigest;
  return p;
}

// Board A, joining the league later, asks B for the league's results (B its hub here).
Packet ResultsWantedByA() {
  Packet p;
  p.league = "DRAUGHTNET";
  p.origin = p.from = kBoardA;
  p.dest = p.to = kBoardB;
  // Neither game nor seq is set, because this operation has no such lines and a reader refuses
  // them as unexpected.
  p.op = PacketOp::kResultsWanted;
  return p;
}

// Game 17 of board A ended there: BOB of board B beat ALICE on time, for every board.
Packet ResultFromA() {
  Packet result;
  result.league = "DRAUGHTNET";
  result.origin = result.from = kBoardA;
  // dest stays empty, which is written as `dest: *` for every board, while `to` names the board
  // this one hop goes to.
  result.to = kBoardB;
  result.game = {kBoardA, 17};
  result.seq = 9;
  result.op = PacketOp::kResult;
  result.player = "BOB";
  result.board = "Far BBS";
  result.opponent = "ALICE";
  result.opponent_board = "Near BBS";
  result.ending = LeagueEnding::kTime;
  // A leap day: 2028 has a 29 February, so this date is good, while 02-30-2028 is refused below.
  result.date = Date{2, 29, 2028};
  result.moves = 31;
  return result;
}

// The signature is an HMAC-SHA256 in hex over every byte before the sig line, keyed with the
// link's secret. Signing an edited text again lets a case reach the rule it is about, where the
// old signature would have stopped it.
std::string Signed(const std::string& text, const std::string& secret) {
  return text + "sig: " + DigestHex(HmacSha256(secret, text)) + "\n";
}

// A refusal marks the test as failed but does not end it; the caller then goes on with empty
// bytes.
std::string Encoded(const Packet& packet, const std::string& secret = kSecretAB) {
  PacketEncoding encoding = EncodePacket(packet, secret);
  EXPECT_EQ(encoding.refusal, PacketRefusal::kNone);
  return encoding.bytes;
}

// The text of the good packet without its signature line.
std::string UnsignedTurn() {
  std::string text = Encoded(TurnFromA());
  // Cuts at the first `sig: `, which is the signature line as long as no earlier line holds that
  // text.
  return text.substr(0, text.find("sig: "));
}

// A's offer of game 17 to B, without its signature line.
std::string UnsignedOffer();

// Changes the first match only, so `from` has to hold enough of its line to hit the right one:
// `21:1/101` alone would change the origin even where the game was meant. A piece that is not
// found fails the test and leaves the text as it was.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// Starts from the turn and clears the turn's own lines, side, path, message and digest, before it
// names the player and his board. The emptied dest addresses the offer to every board.
std::string UnsignedOffer() {
  Packet offer = TurnFromA();
  offer.op = PacketOp::kOffer;
  offer.dest.reset();
  offer.side = 0;
  offer.path.clear();
  offer.message.reset();
  offer.digest.clear();
  offer.player = "ALICE";
  offer.board = "Near BBS";
  const std::string text = Encoded(offer);
  return text.substr(0, text.find("sig: "));
}

// A's sysop ending game 17 (side 2 loses, or draws), its ending line `ending`, unsigned.
std::string SysopEndText(const std::string& ending) {
  Packet end = TurnFromA();
  end.op = PacketOp::kSysopEnd;
  end.side = 2;
  end.path.clear();
  end.message.reset();
  // The encoder is given `default`, an ending it accepts here, and the wanted word goes into the
  // text afterwards. That way `win` and `time`, which this operation may not have, can still be
  // put before the reader.
  end.ending = LeagueEnding::kDefault;
  const std::string text = Encoded(end);
  return Replaced(text.substr(0, text.find("sig: ")), "ending: default", "ending: " + ending);
}

// What board B does with the bytes, given the last seq it applied from that origin on that game.
std::string Judged(const std::string& bytes, std::uint32_t last_applied) {
  // A refusal ends the matter here, so the seq of a packet with a bad signature is never judged.
  const PacketReading reading = ReadPacket(bytes, BoardB());
  if (reading.refusal != PacketRefusal::kNone) {
    return std::string(PacketRefusalText(reading.refusal));
  }
  // For the good packet with seq 4: after 3 it is applied, after 4 or 9 it counts as applied
  // already, and after 2 it has to wait for seq 3.
  switch (JudgeSequence(last_applied, reading.packet.seq)) {
    case SequenceVerdict::kNext: return "apply";
    case SequenceVerdict::kAlreadyApplied: return "already applied";
    case SequenceVerdict::kEarly: return "wait for the ones before";
  }
  return "?";
}

// Comparing the words and not the enum values makes a failed check print the reason in readable
// form.
std::string Text(PacketRefusal refusal) { return std::string(PacketRefusalText(refusal)); }

TEST(LeaguePacket, EveryOperationReadsBackAsWritten) {
  Packet offer;
  offer.league = "DRAUGHTNET";
  offer.origin = kBoardA;
  offer.from = kBoardA;
  offer.to = kBoardB;
  offer.game = {kBoardA, 17};
  offer.seq = 1;
  offer.op = PacketOp::kOffer;
  offer.player = "ALICE LIDDELL";
  offer.board = "Near BBS";
  Packet join = offer;
  join.op = PacketOp::kJoin;
  join.origin = kBoardB;
  // A join goes back to the game's home, which is still board A from the offer, while the origin
  // is now B.
  join.dest = kBoardA;
  join.from = kBoardC;        // through another board: only a hub may pass it on, so B's reader
  join.to = kBoardA;          // is not the one to read it; here the form alone is checked
  join.player = "B\x8ERBEL";  // CP437 letters are kept
  Packet joined = offer;
  joined.op = PacketOp::kJoined;
  joined.address = kBoardC;      // the joining board
  Packet older_joined = joined;  // an older board's, without the joiner's address
  older_joined.address.reset();
  Packet turn = TurnFromA();
  Packet silent_turn = TurnFromA();
  silent_turn.message.reset();
  // Several jumps can be chained with x in one path, but a plain move has a single step: F2-E3-D4
  // is refused below.
  silent_turn.path = "F2xD4xB6xD0";
  Packet message = TurnFromA();
  message.op = PacketOp::kMessage;
  message.path.clear();
  message.digest.clear();
  // An empty message has to read back as present and empty, which is not the same as the silent
  // turn's, where there is none.
  message.message = "";
  // The turn's digest is kept here and in the packets copied from this one: the loss on time, the
  // sysop's ends, the draw offer and its answers.
  Packet giveup = TurnFromA();
  giveup.op = PacketOp::kGiveUp;
  giveup.path.clear();
  giveup.message.reset();
  giveup.side = 2;
  Packet gone = offer;
  gone.op = PacketOp::kGone;
  gone.player.clear();
  gone.board.clear();
  Packet offer_with_draws = offer;  // under the home board's [rules] draw_offers = yes
  offer_with_draws.draw_offers = true;
  // A deadline of 7 days is accepted, while 45 is refused below as longer than the idle limit.
  offer_with_draws.days_per_move = 7;             // and its deadline per move
  Packet offer_no_move_loses = offer_with_draws;  // and [rules] no_move_loses = yes
  offer_no_move_loses.no_move_loses = true;
  Packet time_lost = giveup;  // the home board's daily run: side 2 lost on time
  time_lost.op = PacketOp::kTimeLost;
  Packet sysop_end = giveup;  // the home board's sysop: side 2 loses by default
  sysop_end.op = PacketOp::kSysopEnd;
  sysop_end.ending = LeagueEnding::kDefault;
  Packet sysop_draw = sysop_end;  // or a draw, side 2 to move
  sysop_draw.ending = LeagueEnding::kDraw;
  Packet draw_offer = giveup;
  draw_offer.op = PacketOp::kDrawOffer;
  draw_offer.message = "Shall we?";
  Packet draw_accepted = giveup;
  draw_accepted.op = PacketOp::kDrawAnswer;
  draw_accepted.draw_accepted = true;
  Packet draw_declined = draw_accepted;
  // Accept and decline both make the round trip, so that neither can read back as the other.
  draw_declined.draw_accepted = false;
  Packet leave;
  leave.league = "DRAUGHTNET";
  leave.origin = kBoardA;
  leave.from = kBoardA;
  leave.to = kBoardB;
  leave.op = PacketOp::kLeave;
  const Packet result = ResultFromA();
  Packet drawn = result;  // a draw names player 1 first
  drawn.ending = LeagueEnding::kDraw;
  drawn.player = "ALICE";
  drawn.board = "Near BBS";
  drawn.opponent = "BOB";
  drawn.opponent_board = "Far BBS";
  Packet by_default = result;  // a give-up counts no moves
  by_default.ending = LeagueEnding::kDefault;
  by_default.moves = 0;
  // ALICE of Near BBS against ALICE of Far BBS is a good result. A player counts as playing
  // himself when both the name and the board are the same, as a case below shows.
  Packet namesake = drawn;  // two boards may each have an ALICE
  namesake.opponent = "ALICE";
  const Packet wanted = ResultsWantedByA();
  for (const Packet& packet : {offer,
                               offer_with_draws,
                               offer_no_move_loses,
                               join,
                               joined,
                               older_joined,
                               turn,
                               silent_turn,
                               message,
                               giveup,
                               gone,
                               leave,
                               draw_offer,
                               draw_accepted,
                               draw_declined,
                               time_lost,
                               sysop_end,
                               sysop_draw,
                               result,
                               drawn,
                               by_default,
                               namesake,
                               wanted}) {
    SCOPED_TRACE(static_cast<int>(packet.op));
    const std::string bytes = Encoded(packet);
    ASSERT_FALSE(bytes.empty());
    // ParsePacket gets no settings and so knows no links, which is why it also takes the join that
    // comes by way of board C.
    const PacketReading form = ParsePacket(bytes);
    EXPECT_EQ(form.refusal, PacketRefusal::kNone);
    EXPECT_EQ(form.packet, packet);
    // Of the packets listed only the join is left out here: it goes from C to A, so it is not for
    // B, and C is no link of B.
    if (packet.from == kBoardA && packet.to == kBoardB) {
      const PacketReading read = ReadPacket(bytes, BoardB());
      EXPECT_EQ(Text(read.refusal), Text(PacketRefusal::kNone));
      EXPECT_EQ(read.packet, packet);
    }
  }
  // The full text fixes the labels and the order of the lines. A round trip alone would still pass
  // if writer and reader changed them together.
  EXPECT_EQ(Encoded(TurnFromA()),
            Signed("MARVOLEN-INTERBBS 1\nleague: DRAUGHTNET\norigin: 21:1/101\ndest: 21:1/102\n"
                   "from: 21:1/101\nto: 21:1/102\ngame: 21:1/101#17\nseq: 4\nop: turn\nside: 1\n"
                   "path: F2-E3\nmessage: Your move, Bob!\ndigest: " +
                       kDigest + "\n",
                   kSecretAB));
  // The winner and his board come before the loser and his, and the date is written month first
  // with two digits each for month and day.
  EXPECT_EQ(Encoded(ResultFromA()),
            Signed("MARVOLEN-INTERBBS 1\nleague: DRAUGHTNET\norigin: 21:1/101\ndest: *\n"
                   "from: 21:1/101\nto: 21:1/102\ngame: 21:1/101#17\nseq: 9\nop: result\n"
                   "player: BOB\nboard: Far BBS\nopponent: ALICE\nopponent-board: Near BBS\n"
                   "ending: time\ndate: 02-29-2028\nmoves: 31\n",
                   kSecretAB));
  EXPECT_EQ(Encoded(ResultsWantedByA()),
            Signed("MARVOLEN-INTERBBS 1\nleague: DRAUGHTNET\norigin: 21:1/101\ndest: 21:1/102\n"
                   "from: 21:1/101\nto: 21:1/102\nop: results-wanted\n",
                   kSecretAB));
}

// A board's ask for the league's results is its own, to the board it is written for: one passed
// on, for a board beyond this hop or for every board, about a game, or from a board that is no
// link is refused before any board writes it a result.
TEST(LeaguePacket, ResultsWantedOnlyFromTheAskingLinkToItsReader) {
  const std::string body =
      "MARVOLEN-INTERBBS 1\nleague: DRAUGHTNET\norigin: 21:1/101\n"
      "dest: 21:1/102\nfrom: 21:1/101\nto: 21:1/102\nop: results-wanted\n";
  const struct {
    const char* name;
    // An empty `from` matches at the start of the body, and with an empty `to` nothing changes, so
    // the first case reads the body as it stands.
    std::string from, to;
    PacketRefusal refusal;
  } cases[] = {
      {"asked by the board itself", "", "", PacketRefusal::kNone},
      {"passed on by a hub", "origin: 21:1/101\ndest: 21:1/102\nfrom: 21:1/101",
       "origin: 21:1/103\ndest: 21:1/102\nfrom: 21:1/100", PacketRefusal::kInconsistent},
      {"for a board beyond this one", "dest: 21:1/102", "dest: 21:1/103",
       PacketRefusal::kInconsistent},
      {"for every board", "dest: 21:1/102", "dest: *", PacketRefusal::kInconsistent},
      {"about a game", "op:", "game: 21:1/101#17\nseq: 1\nop:", PacketRefusal::kUnexpectedLine},
      {"with a line of its own", "results-wanted\n", "results-wanted\nplayer: ALICE\n",
       PacketRefusal::kUnexpectedLine},
      {"from a board that is no link", "origin: 21:1/101\ndest: 21:1/102\nfrom: 21:1/101",
       "origin: 21:1/109\ndest: 21:1/102\nfrom: 21:1/109", PacketRefusal::kUnknownSender},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this stop, a piece that is no longer in the body would leave the good packet to be
    // judged in place of the bad one.
    ASSERT_NE(body.find(c.from), std::string::npos);
    // A's secret signs each case, even the one that claims to come from the hub. That one is still
    // refused as kInconsistent and not for its signature, so the rules between lines are checked
    // before the signature.
    const std::string bytes = Signed(Replaced(body, c.from, c.to), kSecretAB);
    EXPECT_EQ(Text(ReadPacket(bytes, BoardB()).refusal), Text(c.refusal));
  }
}

// A result's lines, each out of its form or against another: refused as a board's bug or a
// forgery would be, before any board keeps it.
TEST(LeaguePacket, ResultsOutOfTheirFormsAreRefused) {
  const std::string signed_text = Encoded(ResultFromA());
  const std::string body = signed_text.substr(0, signed_text.find("sig: "));
  const struct {
    const char* name;
    // Each case swaps one piece of the good result, so its refusal has one cause. With `moves: 31`
    // an ending of `time` is good, but changing just that word to `default` makes the two lines
    // disagree, because a result by default has 0 moves.
    std::string from, to;
    PacketRefusal refusal;
  } cases[] = {
      {"an ending of no kind", "ending: time", "ending: resign", PacketRefusal::kBadValue},
      {"a day the month has not", "02-29-2028", "02-30-2028", PacketRefusal::kBadValue},
      {"month 13", "02-29-2028", "13-01-2028", PacketRefusal::kBadValue},
      {"a year before 1970", "02-29-2028", "02-28-1969", PacketRefusal::kBadValue},
      {"a date in another form", "02-29-2028", "2028-02-29", PacketRefusal::kBadValue},
      {"moves with a leading zero", "moves: 31", "moves: 031", PacketRefusal::kBadValue},
      {"moves beyond the cap", "moves: 31", "moves: 100000", PacketRefusal::kBadValue},
      {"moves negative", "moves: 31", "moves: -1", PacketRefusal::kBadValue},
      {"a give-up with moves", "ending: time", "ending: default", PacketRefusal::kInconsistent},
      {"a player against himself", "player: BOB\nboard: Far BBS", "player: ALICE\nboard: Near BBS",
       PacketRefusal::kInconsistent},
      {"for one board only", "dest: *", "dest: 21:1/102", PacketRefusal::kInconsistent},
      {"not from its game's home", "origin: 21:1/101", "origin: 21:1/103",
       PacketRefusal::kInconsistent},
      {"without its date", "date: 02-29-2028\n", "", PacketRefusal::kUnexpectedLine},
      {"the winner's board empty", "board: Far BBS", "board: ", PacketRefusal::kBadValue},
      {"its lines out of order", "ending: time\ndate: 02-29-2028", "date: 02-29-2028\nending: time",
       PacketRefusal::kUnexpectedLine},
      {"a line a result has not", "moves: 31\n", "moves: 31\nside: 1\n",
       PacketRefusal::kUnexpectedLine},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(body.find(c.from), std::string::npos);
    // These rules belong to the form: ParsePacket is given no settings, so the refusal does not
    // depend on which board reads the result.
    EXPECT_EQ(Text(ParsePacket(Signed(Replaced(body, c.from, c.to), kSecretAB)).refusal),
              Text(c.refusal));
  }
}

// The bytes of one packet, signature and digest included, as boards signed them before they
// called libcrypto (our own SHA-256 and HMAC then): a board built either way reads the other's.
TEST(LeaguePacket, SignsTheSameBytesAsEverBefore) {
  Packet capture = TurnFromA();
  capture.path = "F2xD4xB6";
  capture.digest = DigestHex(Sha256("play state"));
  // Digest and signature are spelled out here and not computed. Signed calls the same hash
  // functions as the test's digest, so a change in what they return could alter both sides of a
  // comparison at once and go unseen; against fixed bytes it shows.
  EXPECT_EQ(Encoded(capture),
            "MARVOLEN-INTERBBS 1\nleague: DRAUGHTNET\norigin: 21:1/101\ndest: 21:1/102\n"
            "from: 21:1/101\nto: 21:1/102\ngame: 21:1/101#17\nseq: 4\nop: turn\nside: 1\n"
            "path: F2xD4xB6\nmessage: Your move, Bob!\n"
            "digest: 8fe19de519eeb535766305ca25f7e181cae979c2e20dbaeef9aafea5ad5d7ca5\n"
            "sig: bbb6d48696caf291b3379abd4e88c81c18936a5e4233c1783140b6a5f223babe\n");
}

TEST(LeaguePacket, BadPacketsAreRefusedWithTheirReason) {
  const std::string good = Encoded(TurnFromA());
  const std::string text = UnsignedTurn();
  Packet from_c = TurnFromA();  // C's move, passed on by the hub, or forged by A
  from_c.origin = kBoardC;
  from_c.game = {kBoardC, 5};
  from_c.from = kHub;
  Packet unknown = TurnFromA();
  // 21:1/109 is no link of B, so B has no secret to check its signature with, and the packet is
  // refused for its sender.
  unknown.origin = unknown.from = FtnAddress{21, 1, 109};
  unknown.game.home = unknown.origin;
  // The from line still says 21:1/101 and A's real secret signs it, so the signature holds and the
  // foreign origin is what gives the forgery away.
  const std::string forged_by_a = Replaced(Replaced(text, "origin: 21:1/101", "origin: 21:1/103"),
                                           "game: 21:1/101#17", "game: 21:1/103#5");
  const std::string hex_sig = good.substr(good.find("sig: ") + 5, 64);
  std::string flipped_sig = good;
  // Skips the five characters of `sig: ` and changes the last of the 64 digits: a 0 becomes 1 and
  // any other digit becomes 0. The new digit always differs and is still hex, so the refusal is
  // for the signature and not for its form.
  flipped_sig[good.find("sig: ") + 5 + 63] = hex_sig.back() == '0' ? '1' : '0';

  // The tampered cases keep a signature that no longer fits and end in kBadSignature. Those that
  // edit `text` and sign it again get past that to the rule they name. The CR LF case is not
  // signed again and is still refused as a malformed line, since the lines are looked at before
  // the signature.
  const struct {
    const char* name;
    std::string bytes;
    // This decides the outcome only for a packet that reads without refusal. The raised seq 5 is
    // paired with 4, so that without the signature check it would be next in line and be applied.
    std::uint32_t last_applied;
    // Holds either one of Judged's verdicts or the text of a refusal, so both kinds of case fit
    // one table.
    std::string outcome;
  } cases[] = {
      {"the good one, next in line", good, 3, "apply"},
      {"a duplicate of one applied", good, 4, "already applied"},
      {"a stale one, long since applied", good, 9, "already applied"},
      {"one that overtook the one before it", good, 2, "wait for the ones before"},
      {"tampered: the path changed", Replaced(good, "F2-E3", "F2-E4"), 3,
       Text(PacketRefusal::kBadSignature)},
      {"tampered: the message changed", Replaced(good, "Bob!", "Bob?"), 3,
       Text(PacketRefusal::kBadSignature)},
      {"tampered: the seq raised", Replaced(good, "seq: 4", "seq: 5"), 4,
       Text(PacketRefusal::kBadSignature)},
      {"tampered: one digit of the signature", flipped_sig, 3, Text(PacketRefusal::kBadSignature)},
      {"signed with another link's secret", Signed(text, kSecretHubB), 3,
       Text(PacketRefusal::kBadSignature)},
      {"unknown sender", Encoded(unknown, kSecretAB), 3, Text(PacketRefusal::kUnknownSender)},
      {"C's move passed on by the hub", Encoded(from_c, kSecretHubB), 3, "apply"},
      {"C's move sent by A, who is not the hub", Signed(forged_by_a, kSecretAB), 3,
       Text(PacketRefusal::kForeignOrigin)},
      {"another league", Signed(Replaced(text, "DRAUGHTNET", "CHESSNET"), kSecretAB), 3,
       Text(PacketRefusal::kWrongLeague)},
      {"for another board", Signed(Replaced(text, "to: 21:1/102", "to: 21:1/103"), kSecretAB), 3,
       Text(PacketRefusal::kNotForUs)},
      {"truncated: an empty file", "", 3, Text(PacketRefusal::kTruncated)},
      {"truncated: within the first line", good.substr(0, 10), 3, Text(PacketRefusal::kTruncated)},
      {"truncated: halfway", good.substr(0, good.size() / 2), 3, Text(PacketRefusal::kTruncated)},
      {"truncated: before the signature line", text, 3, Text(PacketRefusal::kTruncated)},
      {"truncated: within the signature", good.substr(0, good.size() - 20), 3,
       Text(PacketRefusal::kTruncated)},
      {"truncated: the last line end", good.substr(0, good.size() - 1), 3,
       Text(PacketRefusal::kTruncated)},
      {"too long", good + std::string(kMaxPacketSize, 'x'), 3, Text(PacketRefusal::kTooLong)},
      {"not ours: another format", std::string("PKT\x02\x00\x01", 6), 3,
       Text(PacketRefusal::kNotAPacket)},
      {"not ours: a later version", Replaced(good, "INTERBBS 1", "INTERBBS 2"), 3,
       Text(PacketRefusal::kNotAPacket)},
      {"CR LF line ends", Replaced(good, "league: DRAUGHTNET\n", "league: DRAUGHTNET\r\n"), 3,
       Text(PacketRefusal::kMalformedLine)},
      {"a line without a colon", Signed(text + "junk\n", kSecretAB), 3,
       Text(PacketRefusal::kMalformedLine)},
      {"an escape in the message", Signed(Replaced(text, "Bob!", "\x1b[2J"), kSecretAB), 3,
       Text(PacketRefusal::kMalformedLine)},
      {"a line twice", Signed(Replaced(text, "side: 1\n", "side: 1\nside: 1\n"), kSecretAB), 3,
       Text(PacketRefusal::kUnexpectedLine)},
      {"lines out of order",
       Signed(Replaced(text, "from: 21:1/101\nto: 21:1/102\n", "to: 21:1/102\nfrom: 21:1/101\n"),
              kSecretAB),
       3, Text(PacketRefusal::kUnexpectedLine)},
      {"a joiner's address on a turn",
       Signed(Replaced(text, "side: 1\n", "address: 21:1/102\nside: 1\n"), kSecretAB), 3,
       Text(PacketRefusal::kUnexpectedLine)},
      {"a line another operation has", Signed(text + "player: ALICE\n", kSecretAB), 3,
       Text(PacketRefusal::kUnexpectedLine)},
      {"a line missing", Signed(Replaced(text, "path: F2-E3\n", ""), kSecretAB), 3,
       Text(PacketRefusal::kUnexpectedLine)},
      {"bytes after the signature", good + "x", 3, Text(PacketRefusal::kUnexpectedLine)},
      {"side 3", Signed(Replaced(text, "side: 1", "side: 3"), kSecretAB), 3,
       Text(PacketRefusal::kBadValue)},
      {"a draw answer neither accept nor decline",
       Signed(Replaced(Replaced(Replaced(text, "op: turn", "op: draw-answer"), "path: F2-E3\n",
                                "answer: maybe\n"),
                       "message: Your move, Bob!\n", ""),
              kSecretAB),
       3, Text(PacketRefusal::kBadValue)},
      {"a loss on time sent by a board not the game's home",
       Signed(Replaced(Replaced(Replaced(Replaced(text, "op: turn", "op: time-lost"),
                                         "path: F2-E3\n", ""),
                                "message: Your move, Bob!\n", ""),
                       "game: 21:1/101#17", "game: 21:1/103#17"),
              kSecretAB),
       3, Text(PacketRefusal::kInconsistent)},
      {"a sysop's end sent by a board not the game's home",
       Signed(Replaced(SysopEndText("default"), "game: 21:1/101#17", "game: 21:1/103#17"),
              kSecretAB),
       3, Text(PacketRefusal::kInconsistent)},
      {"a sysop's end as a win on the board", Signed(SysopEndText("win"), kSecretAB), 3,
       Text(PacketRefusal::kInconsistent)},
      {"a sysop's end as a loss on time", Signed(SysopEndText("time"), kSecretAB), 3,
       Text(PacketRefusal::kInconsistent)},
      {"a sysop's end without its ending",
       Signed(Replaced(SysopEndText("draw"), "ending: draw\n", ""), kSecretAB), 3,
       Text(PacketRefusal::kUnexpectedLine)},
      {"a deadline longer than the idle limit",
       Signed(
           Replaced(UnsignedOffer(), "board: Near BBS\n", "board: Near BBS\ndays-per-move: 45\n"),
           kSecretAB),
       3, Text(PacketRefusal::kBadValue)},
      {"a blocked side's rule other than yes",
       Signed(
           Replaced(UnsignedOffer(), "board: Near BBS\n", "board: Near BBS\nno-move-loses: no\n"),
           kSecretAB),
       3, Text(PacketRefusal::kBadValue)},
      {"a draw offer with a path", Signed(Replaced(text, "op: turn", "op: draw-offer"), kSecretAB),
       3, Text(PacketRefusal::kUnexpectedLine)},
      {"a path of two steps", Signed(Replaced(text, "F2-E3", "F2-E3-D4"), kSecretAB), 3,
       Text(PacketRefusal::kBadValue)},
      {"a path off the board", Signed(Replaced(text, "F2-E3", "F2-I3"), kSecretAB), 3,
       Text(PacketRefusal::kBadValue)},
      {"seq 0", Signed(Replaced(text, "seq: 4", "seq: 0"), kSecretAB), 0,
       Text(PacketRefusal::kBadValue)},
      {"seq with a leading zero", Signed(Replaced(text, "seq: 4", "seq: 04"), kSecretAB), 3,
       Text(PacketRefusal::kBadValue)},
      {"an address with a point",
       Signed(Replaced(text, "from: 21:1/101", "from: 21:1/101.5"), kSecretAB), 3,
       Text(PacketRefusal::kBadValue)},
      {"an address with a leading zero",
       Signed(Replaced(text, "from: 21:1/101", "from: 021:1/101"), kSecretAB), 3,
       Text(PacketRefusal::kBadValue)},
      {"a digest in capitals", Signed(Replaced(text, kDigest, std::string(64, 'C')), kSecretAB), 3,
       Text(PacketRefusal::kBadValue)},
      {"an unknown operation", Signed(Replaced(text, "op: turn", "op: draw"), kSecretAB), 3,
       Text(PacketRefusal::kBadValue)},
      {"a message longer than a record holds",
       Signed(Replaced(text, "Your move, Bob!", std::string(79, 'm')), kSecretAB), 3,
       Text(PacketRefusal::kBadValue)},
      {"a turn for every board", Signed(Replaced(text, "dest: 21:1/102", "dest: *"), kSecretAB), 3,
       Text(PacketRefusal::kInconsistent)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Judged(c.bytes, c.last_applied), c.outcome);
  }
}

// These packets go through the encoder and not the reader, so a board finds a breach of these
// rules in its own packet before it sends anything.
TEST(LeaguePacket, RulesBetweenLinesOfOffersAndJoins) {
  Packet offer = TurnFromA();
  offer.op = PacketOp::kOffer;
  // An offer is for every board, so the turn's dest is emptied; the join below sets it again,
  // because a join goes to one board.
  offer.dest.reset();
  offer.side = 0;
  offer.path.clear();
  offer.message.reset();
  offer.digest.clear();
  offer.player = "ALICE";
  offer.board = "Near BBS";
  Packet offer_not_from_home = offer;
  // The game now has its home on C while the origin is still A, and an offer may only come from
  // its game's home.
  offer_not_from_home.game.home = kBoardC;
  Packet join = offer;
  join.op = PacketOp::kJoin;
  // Origin and sender become B while the game's home stays A from the offer, so the join has to be
  // addressed to A.
  join.origin = join.from = kBoardB;
  join.to = kBoardA;
  join.dest = kBoardA;
  Packet join_not_to_home = join;
  join_not_to_home.dest = kBoardC;
  // `to` moves along with dest, so the two agree and what remains wrong is that C is not the home
  // of game 21:1/101#17.
  join_not_to_home.to = kBoardC;
  Packet join_own_game = join;
  // Home and origin are now both B, which would have B join the game it offers itself.
  join_own_game.game.home = kBoardB;
  Packet joined_to_one = offer;
  joined_to_one.op = PacketOp::kJoined;
  // The round trip above has a joined packet with no dest, for every board; naming a single board
  // is refused.
  joined_to_one.dest = kBoardB;
  const struct {
    const char* name;
    Packet packet;
    PacketRefusal refusal;
  } cases[] = {
      {"an offer from its home", offer, PacketRefusal::kNone},
      {"a join to the home", join, PacketRefusal::kNone},
      {"an offer not from its game's home", offer_not_from_home, PacketRefusal::kInconsistent},
      {"a join to another board than the home", join_not_to_home, PacketRefusal::kInconsistent},
      {"a join of one's own game", join_own_game, PacketRefusal::kInconsistent},
      {"a joined for one board only", joined_to_one, PacketRefusal::kInconsistent},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Text(EncodePacket(c.packet, kSecretAB).refusal), Text(c.refusal));
  }
}

// A board never sends what it would refuse: a caller's name with a control byte, or too long, an
// empty board name, an op outside the list.
TEST(LeaguePacket, EncodingRefusesWhatTheReaderWouldRefuse) {
  const struct {
    const char* name;
    // A plain function pointer can hold these lambdas because none of them captures anything; a
    // case that captured a value would need another type here.
    void (*change)(Packet&);
  } cases[] = {
      {"an escape in the message", [](Packet& p) { p.message = "hi\x1b[2J"; }},
      {"a blank at the message's end", [](Packet& p) { p.message = "hi "; }},
      {"a path of one square", [](Packet& p) { p.path = "F2"; }},
      {"a league with a blank", [](Packet& p) { p.league = "DRAUGHT NET"; }},
      {"a league of 21 letters", [](Packet& p) { p.league = std::string(21, 'L'); }},
      {"seq beyond the cap", [](Packet& p) { p.seq = kMaxPacketSequence + 1; }},
      {"serial 0", [](Packet& p) { p.game.serial = 0; }},
      {"a line the operation has not", [](Packet& p) { p.player = "ALICE"; }},
      {"an operation outside the list", [](Packet& p) { p.op = static_cast<PacketOp>(99); }},
      {"sent to itself", [](Packet& p) { p.to = p.from; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh good packet, so its one change is the whole reason for the
    // refusal.
    Packet packet = TurnFromA();
    c.change(packet);
    const PacketEncoding encoding = EncodePacket(packet, kSecretAB);
    // Which refusal it is does not matter here: the cases break different rules, and the reasons
    // are not compared.
    EXPECT_NE(encoding.refusal, PacketRefusal::kNone);
    // No bytes may come with a refusal, so a caller that overlooked it would still have no packet
    // to send.
    EXPECT_TRUE(encoding.bytes.empty());
  }
}

// Every operation has its row in the table the code dispatches from, under the name the wire
// gives it: an operation without one would be written as "packet" and applied, healed and
// logged by nobody.
TEST(LeaguePacket, EveryOperationHasItsRowUnderItsWireName) {
  // The list is kept by hand: an operation added to PacketOp is covered by this test only once it
  // has a line here.
  const std::pair<PacketOp, std::string_view> ops[] = {
      {PacketOp::kOffer, "offer"},
      {PacketOp::kJoin, "join"},
      {PacketOp::kJoined, "joined"},
      {PacketOp::kTurn, "turn"},
      {PacketOp::kMessage, "message"},
      {PacketOp::kGiveUp, "giveup"},
      {PacketOp::kGone, "gone"},
      {PacketOp::kLeave, "leave"},
      {PacketOp::kDrawOffer, "draw-offer"},
      {PacketOp::kDrawAnswer, "draw-answer"},
      {PacketOp::kTimeLost, "time-lost"},
      {PacketOp::kSysopEnd, "sysop-end"},
      {PacketOp::kResult, "result"},
      {PacketOp::kResultsWanted, "results-wanted"},
  };
  for (const auto& [op, name] : ops) {
    SCOPED_TRACE(name);
    // Comparing op as well as name tells an operation's own row from some other row returned in
    // its place.
    EXPECT_EQ(OpRuleOf(op).op, op);
    EXPECT_EQ(OpRuleOf(op).name, name);
  }
}

TEST(LeaguePacket, FileNamesAreUniquePerOriginGameAndSeq) {
  Packet turn = TurnFromA();
  // The parts are the origin 21-1-101, the game's home and its serial 17, and the seq. Zeros pad
  // the seq to nine digits, so that names of one origin and game sort in the order of their seq.
  EXPECT_EQ(PacketFileName(turn), "mv21-1-101_21-1-101-17_000000004.mvp");
  // Only the first part follows the origin; the game part stays 21-1-101-17. Two boards that use
  // the same seq in one game therefore still get different names.
  turn.origin = kBoardB;
  turn.seq = 123456789;
  EXPECT_EQ(PacketFileName(turn), "mv21-1-102_21-1-101-17_123456789.mvp");
  Packet leave = TurnFromA();
  // The packet still holds game 17 and seq 4 from the turn, but a leave is named by origin and
  // operation alone, so a second one from the same board gets the same name.
  leave.op = PacketOp::kLeave;
  EXPECT_EQ(PacketFileName(leave), "mv21-1-101_leave.mvp");
  EXPECT_EQ(PacketFileName(ResultsWantedByA()), "mv21-1-101_results-wanted.mvp");
}

}  // namespace
}  // namespace marvolen

namespace marvolen {
namespace {

TEST(PacketText, MakesANameABoardOrAMessageFitForAPacket) {
  struct Case {
    std::string text;
    // The limit is a maximum and not a width. The long board name keeps exactly its first 40
    // characters and ends in the middle of a word, at `for`.
    std::size_t limit;
    std::string fit;
  };
  // An escape byte becomes a blank and the rest of its sequence stays as plain text, while the
  // CP437 letter \x82 is kept. Blanks are trimmed after the cut: `cut before a blank x` cut to 19
  // characters ends in a blank, so 18 are left. Text of blanks alone comes out empty, and callers
  // have to expect that.
  const Case cases[] = {
      {"Far BBS", 40, "Far BBS"},
      {"  Far BBS  ", 40, "Far BBS"},
      {"Far\x1b[2JBBS", 40, "Far [2JBBS"},
      {"Caf\x82 \xff", 40, "Caf\x82"},
      {"A board name that is far longer than forty characters", 40,
       "A board name that is far longer than for"},
      {"cut before a blank x", 19, "cut before a blank"},
      {"   ", 40, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string fit = PacketText(c.text, c.limit);
    EXPECT_EQ(fit, c.fit);
  }
}

}  // namespace
}  // namespace marvolen
