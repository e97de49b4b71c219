#pragma once
// What one league packet does to this board's copy of its game, pure: mvkill --toss reads the
// game and its league file, asks this, and writes what it says (maint/result_writer.h). The
// packet has already been verified and its seq found to be the next one from its origin for its
// game.
//
// A turn is judged and played with the door's own rules (PlayPath) and must leave the board with
// the packet's digest; a give-up likewise. A packet whose effect the record already holds (a toss
// killed after saving the record and before recording the seq) is recognised by its digest, or
// for a join by the seat already given to that player, and only records its seq; its replies are
// made again, with the same seq, so they are the same bytes as the first time.
#include <optional>
#include <string>
#include <vector>

#include "game/game_ending.h"
#include "game/game_history.h"
#include "game/game_record.h"
#include "interbbs/league_file.h"
#include "interbbs/packet.h"

namespace marvolen {

// This board, as the packets name it.
struct LeagueBoard {
  FtnAddress self;
  std::string league;
  std::string board_name;  // MARVOLEN.CFG's BBS name, as a join names its board
  Date today;              // the date of a `result` this board sends as a game's home
};

// A league game of this board: its record and its league file.
struct LeagueCopy {
  GameRecord record;
  LeagueGame league;
  // The message slots this board's player's packets on the game carried ("**" among them), from
  // the copies kept in interbbs/sent/: filled in when a turn's digest is not the record's with
  // his slot as it is now, since the sender may not have had his latest one yet.
  std::vector<std::string> slots_sent;
  // The side whose draw offer waits for an answer, from the game's ending file (0: none): read
  // for a draw-answer.
  int draw_offer_by = 0;
  // The joiner's board that a `joined` of this board's, kept at the game's next seq, names (a
  // toss cut off after answering a join and before its league file): read for a join, so that a
  // join of the same name from another board is never taken for the one answered.
  std::optional<FtnAddress> joined_sent;
};

enum class ApplyVerdict {
  kApplied,  // the game changes: save what the result holds
  kHeld,     // the record already holds it: the league file records the seq, replies again
  kRefused,  // the record refuses it (wrong side, illegal path, another digest): to bad/, and the
             // game held: the origin's later packets wait for the sysop
  kNotOurs,  // about a game this board does not have, or not its to apply: logged, deleted
};

enum class ScoreLine { kNone, kWin, kDefault, kDraw, kTime };

struct ApplyResult {
  ApplyVerdict verdict = ApplyVerdict::kRefused;
  std::string reason;    // kRefused, kNotOurs: why, for the log; kApplied: what it did
  bool created = false;  // an offer: a new game for this board (a replica waiting for an opponent)
  bool record_changed = false;
  LeagueCopy game;              // the game after the packet (kApplied, kHeld)
  std::vector<Packet> replies;  // to send, from and to left for the sender
  // The scoreboard line a finished game earns (kApplied, kHeld: the line is written unless
  // MARVOLEN.SCR already holds it).
  ScoreLine score = ScoreLine::kNone;
  std::string winner;
  std::string loser;
  int moves = 0;                    // kWin: the move count the win was declared at
  int winner_side = 0;              // the side that won (kWin, kDefault), for the index's W-1 / W-2
  std::optional<HistoryTurn> turn;  // the turn for the history (its date and time left empty)
  // A draw offer or its answer: the line for the game's ending file (its date and time left
  // empty), written before the record is saved (an offer, an accepted draw) or after (declined),
  // as the door writes them (game/game_ending.h). kApplied only.
  std::optional<EndingLine> ending_before;
  std::optional<EndingLine> ending_after;
  bool drawn = false;  // the game is drawn by agreement: its index entry says DRW
  // kRefused: the digest is not the record's with this board's player's slot as it is now; the
  // toss fills in LeagueCopy::slots_sent and asks again before it refuses.
  bool slots_wanted = false;
};

// The packet applied to `copy` (nullopt: this board has no such game). `last_move_time` is the
// record's LastMoveTime text for now (a league move counts from when it arrived). A packet that
// ends a game whose home is this board (its scoreboard line) replies with the game's `result`
// to every board, dated board.today.
ApplyResult ApplyLeaguePacket(const LeagueBoard& board, const std::optional<LeagueCopy>& copy,
                              const Packet& packet, const std::string& last_move_time);

// What board `left` leaving the league does to `copy` (a `leave` packet from it, or the sysop's
// mvkill --leave): a game in play with that board's player ends as given up by him (this board's
// player wins; when `left` is this board itself, this board's player gives up and the other
// board's wins), a replica of its offer is dropped (lost, for a caller here who joined it), and
// when this board leaves, an offer of its own that waits is given up and `gone` goes to every
// board. kNotOurs when the game has nothing to do with `left`. No seq is recorded.
ApplyResult ApplyBoardLeft(const LeagueBoard& board, const LeagueCopy& copy, const FtnAddress& left,
                           const std::string& last_move_time);

}  // namespace marvolen
