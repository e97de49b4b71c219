#pragma once
// League packets: the signed text files boards of a league send each other through binkd, one
// operation on one game each (docs/interbbs.md has the design). This is the format alone, pure:
// building and signing a packet, and reading one from untrusted bytes into either a Packet or a
// clear refusal. Applying packets to games, and the files they travel in, are elsewhere.
//
//   MARVOLEN-INTERBBS 1        the format and its version
//   league: DRAUGHTNET
//   origin: 21:1/101           the board that made the operation
//   dest: 21:1/102             the board it is for, or * for every board
//   from: 21:1/101             this hop: the link that wrote the file...
//   to: 21:1/100               ...and the board that reads it
//   game: 21:1/101#17          home address # serial (not with op leave)
//   seq: 4                     the origin's count of packets on this game (not with op leave)
//   op: turn
//   side: 1                    the operation's own lines, in this order:
//   path: F2-E3                  player, board, draw-offers, days-per-move, no-move-loses,
//   digest: <64 hex>             address, side, path, answer, message, digest, opponent,
//                                opponent-board, ending, date, moves
//   sig: <64 hex>              HMAC-SHA256 of every byte before this line, the link's secret
//
// Every line ends in LF, names are lower case, each appears once and in this order.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/dates.h"
#include "common/extension_settings.h"
#include "common/ftn_address.h"

namespace marvolen {

inline constexpr std::size_t kMaxPacketSize = 4096;
inline constexpr std::size_t kMaxLeagueNameLength = 20;
inline constexpr std::size_t kMaxPacketPlayerLength = 25;   // a game record's name field
inline constexpr std::size_t kMaxPacketBoardLength = 40;    // a board's name
inline constexpr std::size_t kMaxPacketMessageLength = 78;  // a game record's message field
inline constexpr std::uint32_t kMaxGameSerial = 999999;
inline constexpr std::uint32_t kMaxPacketSequence = 999999999;
inline constexpr std::uint32_t kMaxDaysPerMove = 44;  // [rules] days_per_move, under the idle limit
inline constexpr int kMaxResultMoves = 99999;         // a result's move count

// How a league game ended, as a `result` packet's "ending:" line says: a win on the board (the
// last piece taken, or no legal move left), by default (the loser gave up), on time, or a draw.
enum class LeagueEnding { kWin, kDefault, kTime, kDraw };
// Its "ending:" value ("win", "default", "time", "draw").
std::string_view LeagueEndingText(LeagueEnding ending);

enum class PacketOp {
  kOffer,    // home -> all: a new game waits (player, board, draw-offers?, days-per-move?,
             // no-move-loses?)
  kJoin,     // a board -> home: its caller takes the free seat (player, board)
  kJoined,   // home -> all: the seat is taken, by this caller (player, board, address, message?)
  kTurn,     // player's board -> the other: a move (side, path, message?, digest)
  kMessage,  // player's board -> the other: a new message alone (side, message)
  kGiveUp,   // player's board -> the other: the player gave up (side, message?, digest)
  kGone,     // home -> all: a waiting game is no more
  kLeave,    // a board -> all: it leaves the league (no game, no seq)
  // player's board -> the other, in a game whose home board's rules allow draw offers:
  kDrawOffer,   // the player, to move, offers a draw; the turn passes (side, message?, digest)
  kDrawAnswer,  // the player answers the offer (side, answer, message?, digest)
  // home -> the other player's board: the home board's daily run found `side`, to move, past the
  // game's deadline; the game is the other side's (side, digest)
  kTimeLost,
  // home -> the other player's board: the home board's sysop ended the game (mvkill --end): a
  // win by default for the other side of `side`, or a draw with `side` the side that was to move
  // (side, ending: default or draw, digest)
  kSysopEnd,
  // home -> all: the game has ended on its home board, for every board's league table (player,
  // board: the winner, or player 1 of a draw; opponent, opponent-board; ending, date, moves)
  kResult,
  // a member -> its hub, the board the packet is for (no game, no seq): the member joined the
  // league later and asks for every result the hub keeps, which the hub writes into its box
  kResultsWanted,
};

// What every board does with an operation, beside its lines: one row per operation in
// kOpRules (interbbs/packet.cpp), the one place these facts live; the code that acts on an
// operation asks its row (OpRuleOf) and switches on the row's values, never on the op.

// Whom it is for.
enum class OpRecipient {
  kEveryBoard,  // dest is "*"
  kOneBoard,    // dest is one board
  kHomeBoard,   // dest is the game's home board, and the origin another board
};

// How a kept copy (interbbs/sent/, written before the save that makes it true) is healed after a
// kill (interbbs/league_heal.h).
enum class OpHeal {
  kNever,             // not kept before a save of its own (leave)
  kWithItsVisit,      // one of a make-a-move visit's packets, healed with the others of the visit
  kAlone,             // kept before a save of its own, healed alone (B's offer, J's join)
  kAloneFromTheDoor,  // as kAlone when it names this board (a join made at this board's door);
                      // one the toss answered a remote join with is made again by the toss
};

// What in the record and the league file shows that the save of a kept packet happened.
enum class OpSaveShows {
  kNothing,        // no save shows it (leave)
  kOfferSaved,     // the league file is the offer's (state offered)
  kSeatStillFree,  // the join's: the game still waits, the seat named for the joiner
  kSeatTaken,      // the joined's: the game is in play, the seat the joiner's
  kDigest,         // the record is the one the packet's digest is of
  kMessageSlot,    // the sender's message slot is the packet's message
  kGameOver,       // the game is over
};

// The league file's state once a healed send is recorded.
enum class OpStateAfter {
  kByRecord,  // ended when the record is over, else as it was
  kJoinSent,
  kPlaying,
};

// What the toss does with it beyond the applier (maint/toss.cpp).
enum class OpArrival {
  kAboutItsGame,       // waits while this board has no such game
  kMakesItsGame,       // applied to a game this board has not yet (an offer makes a replica)
  kWithKeptJoined,     // the applier is told the `joined` this board kept at the game's next seq
  kWithOfferInEnding,  // the applier is told whose draw offer the game's ending file holds
  kEveryGame,          // about no one game: applied to each, after every other packet (leave)
  kForTheLeague,       // about the league, not this board's copy of the game: kept once by its
                       // game id in the league's results file, by every board (a hub without a
                       // door of its own too), whether it has the game or not (result)
  kAsksForResults,     // about no game: a member asks this board, its hub, for every result the
                       // hub keeps; answered at once, never passed on (results-wanted)
};

// An operation's own lines, in the order they are written.
enum PacketField : unsigned {
  kPlayerField = 1u << 0,
  kBoardField = 1u << 1,
  kDrawOffersField = 1u << 2,
  kDaysPerMoveField = 1u << 3,
  kNoMoveLosesField = 1u << 4,
  kAddressField = 1u << 5,
  kSideField = 1u << 6,
  kPathField = 1u << 7,
  kAnswerField = 1u << 8,
  kMessageField = 1u << 9,
  kDigestField = 1u << 10,
  kOpponentField = 1u << 11,
  kOpponentBoardField = 1u << 12,
  kEndingField = 1u << 13,
  kDateField = 1u << 14,
  kMovesField = 1u << 15,
};

struct PacketOpRule {
  PacketOp op;
  std::string_view name;  // its "op:" value
  unsigned required;      // PacketField bits
  unsigned optional;
  bool about_a_game;  // has game and seq lines
  OpRecipient to;
  bool from_home;  // only the game's home board makes it
  OpHeal heal;
  OpSaveShows shown_by;
  OpStateAfter state_after;
  bool carries_slot;  // its message is the sender's slot, as the receiver last had it (SlotsSent)
  OpArrival arrival;
};

// The row of `op`; every PacketOp has one.
const PacketOpRule& OpRuleOf(PacketOp op);

// A league game's id: the home board's address and the serial it gave the game.
struct LeagueGameId {
  FtnAddress home;
  std::uint32_t serial = 0;  // 1 to kMaxGameSerial
  friend auto operator<=>(const LeagueGameId&, const LeagueGameId&) = default;
};

// A name, a board or a message as a packet or a league file holds it: printable bytes (CP437
// letters above 127 included), no blank at either end, at most `limit`; empty only where
// `may_be_empty`.
bool GoodPacketText(std::string_view text, std::size_t limit, bool may_be_empty);
// A seq or a serial: 1 to `max` in decimal digits without a leading zero; nullopt otherwise.
std::optional<std::uint32_t> ParsePacketCount(std::string_view text, std::uint32_t max);

// "21:1/101#17", and its reading (nullopt for anything else).
std::string LeagueGameIdText(const LeagueGameId& id);
std::optional<LeagueGameId> ParseLeagueGameId(std::string_view text);

struct Packet {
  std::string league;
  FtnAddress origin;
  std::optional<FtnAddress> dest;  // none: every board of the league ("*")
  FtnAddress from;
  FtnAddress to;
  LeagueGameId game;      // unused with kLeave and kResultsWanted
  std::uint32_t seq = 0;  // 1 to kMaxPacketSequence; unused with kLeave and kResultsWanted
  PacketOp op = PacketOp::kOffer;
  std::string player;  // offer, join, joined
  std::string board;   // offer, join, joined
  // offer: the home board's [rules] draw_offers, under which the game is played on every board
  // (the line "draw-offers: yes"; none: no draw offers, as in an older board's offer)
  bool draw_offers = false;
  // offer: the home board's [rules] days_per_move (1 to 44), the game's deadline per move, which
  // the home board alone judges ("days-per-move: N"; none: no deadline)
  int days_per_move = 0;
  // offer: the home board's [rules] no_move_loses, under which the game is played on every board
  // (the line "no-move-loses: yes"; none: the classic rule, as in an older board's offer)
  bool no_move_loses = false;
  // joined: the joining board, which with `player` names the one caller who has the seat (a
  // `joined` of an older board has none: its board's name stands for it).
  std::optional<FtnAddress> address;
  int side = 0;                // turn, message, giveup: 1 WHITE (home's player), 2 BLUE
  std::string path;            // turn: "F2-E3", captures "F2xD4xB6"
  bool draw_accepted = false;  // draw-answer: "answer: accept" (else "decline")
  // message (required); turn, giveup (optional): the sender's message slot, none for "**";
  // joined (optional): the home player's slot, for the joining board's record
  std::optional<std::string> message;
  std::string digest;  // turn, giveup: 64 lower-case hex digits of the record (RecordDigest)
  // result: the other player of the game, as `player` and `board` name the winner (a draw: player
  // 1 in `player`, player 2 here), how it ended, the home board's date of the end and the move
  // count of its scoreboard line (0 for a give-up)
  std::string opponent;
  std::string opponent_board;
  LeagueEnding ending = LeagueEnding::kWin;  // result; sysop-end: default or draw
  Date date;
  int moves = 0;
  friend bool operator==(const Packet&, const Packet&) = default;
};

// Why a packet is not taken. kNone: it is.
enum class PacketRefusal {
  kNone,
  kTooLong,         // more than kMaxPacketSize bytes
  kNotAPacket,      // the first line is not "MARVOLEN-INTERBBS 1"
  kTruncated,       // ends before its signature line is whole
  kMalformedLine,   // a line that is not "name: value", or a control character in it
  kUnexpectedLine,  // a line missing, out of order, twice, or not one of its operation's
  kBadValue,        // a value out of its form or range
  kInconsistent,    // lines that disagree (an offer not from its game's home, a join not to it)
  kWrongLeague,     // another league's packet
  kNotForUs,        // `to` is not this board
  kUnknownSender,   // `from` is not one of this board's links
  kBadSignature,    // the signature does not match the link's secret: tampered or forged
  kForeignOrigin,   // a link that is not the hub passing on another board's operation
};

// A short English reason for the log ("the signature does not match").
std::string_view PacketRefusalText(PacketRefusal refusal);

struct PacketReading {
  PacketRefusal refusal = PacketRefusal::kNone;
  Packet packet;  // when refusal is kNone
};

// The packet's text with its signature line, signed with `secret`; or a refusal when the packet
// would not read back (a value out of range, a control character in a name...): a board never
// sends what it would refuse itself.
struct PacketEncoding {
  PacketRefusal refusal = PacketRefusal::kNone;
  std::string bytes;
};
PacketEncoding EncodePacket(const Packet& packet, std::string_view secret);

// The form alone: lines, order, values and their agreement. The signature is not checked.
PacketReading ParsePacket(std::string_view bytes);

// Everything: the form, then the league, the receiver, the sender among the links, the
// signature with that link's secret, and the origin (only the hub passes on other boards').
PacketReading ReadPacket(std::string_view bytes, const InterBbsSettings& settings);

// What to do with a well-signed packet, given the last seq applied from its origin for its game
// (0: none yet). Packets of one origin on one game are applied strictly one after the other.
enum class SequenceVerdict {
  kNext,            // last + 1: apply it
  kAlreadyApplied,  // at most last: a duplicate or a stale copy; log it and drop it
  kEarly,           // beyond last + 1: one before it has not come yet; keep it and wait
};
SequenceVerdict JudgeSequence(std::uint32_t last_applied, std::uint32_t seq);

// The file name a packet travels under: unique across the league (origin, game, seq), never a
// mail tosser's (.pkt), and never beginning with a dot (binkd leaves dot-files alone in a
// filebox): mv21-1-102_21-1-101-17_000000004.mvp (origin _ game _ seq), mv21-1-101_leave.mvp,
// mv21-1-102_results-wanted.mvp.
std::string PacketFileName(const Packet& packet);
// Whether a directory entry is a packet to read: a name ending in .mvp and not beginning with a
// dot (a packet still being written).
bool IsPacketFileName(std::string_view name);

// A name, a board or a message as a packet carries it: control characters made spaces, blanks at
// either end removed, cut to `limit` (kMaxPacketPlayerLength, kMaxPacketBoardLength,
// kMaxPacketMessageLength). Both the door and the toss name this board with
// PacketText(BBS name, kMaxPacketBoardLength), so a `joined` for this board's caller is known.
std::string PacketText(std::string_view text, std::size_t limit);

}  // namespace marvolen
