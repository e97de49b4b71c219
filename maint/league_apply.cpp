#include "maint/league_apply.h"

#include <algorithm>

#include "common/fields.h"
#include "game/move_verdict.h"
#include "interbbs/league_results.h"
#include "maint/league_apply_steps.h"

namespace marvolen {
namespace league_apply_steps {

// The result's game is left at its default and no seq is marked, so a caller must not save the
// game of a refused packet. The same goes for NotOurs.
ApplyResult Refused(std::string reason) {
  ApplyResult result;
  result.verdict = ApplyVerdict::kRefused;
  result.reason = std::move(reason);
  return result;
}

ApplyResult NotOurs(std::string reason) {
  ApplyResult result;
  result.verdict = ApplyVerdict::kNotOurs;
  result.reason = std::move(reason);
  return result;
}

ApplyResult HeldForSysop(const LeagueCopy& copy, const std::string& mismatch) {
  ApplyResult result = Refused(mismatch + ": the game is held for the sysop");
  result.slots_wanted = copy.slots_sent.empty();
  return result;
}

// The copy with the packet's seq recorded: a result that changes nothing else.
ApplyResult Recorded(const LeagueCopy& copy, const Packet& packet, ApplyVerdict verdict,
                     std::string reason) {
  ApplyResult result;
  result.verdict = verdict;
  result.reason = std::move(reason);
  // Copied before the seq is marked, so the caller's copy stays as it was and the handlers make
  // their further changes on result.game.
  result.game = copy;
  result.game.league.MarkApplied(packet.origin, packet.seq);
  return result;
}

std::string& MessageSlot(GameRecord& record, PlayerSide side) {
  return side == kPlayer1Side ? record.Player1Message : record.Player2Message;
}

const std::string& SeatName(const GameRecord& record, PlayerSide side) {
  return side == kPlayer1Side ? record.Player1Name : record.Player2Name;
}

// What a packet's message puts in the sender's slot: its text exactly, or the empty marker for
// none.
std::string MessageText(const Packet& packet) {
  return packet.message && !packet.message->empty() ? *packet.message : kEmptyField;
}

// Whether the sender's record, as `record` now stands after the packet, is this board's: the
// packet's digest is the record's (DigestIsRecords), with this board's player's slot as it is now
// or as any packet this board sent on the game left it (one crossing the packet on its way:
// the sender had not seen it yet).
bool SendersRecord(GameRecord record, const LeagueCopy& copy, const Packet& packet) {
  if (DigestIsRecords(record, packet.digest)) return true;
  std::string& own = MessageSlot(record, OtherSide(SenderSide(packet)));
  for (const std::string& slot : copy.slots_sent) {
    own = slot;
    if (RecordDigest(record) == packet.digest) return true;
  }
  return false;
}

HistoryTurn TurnOf(int number, PlayerSide side, TurnKind kind) {
  HistoryTurn turn;
  turn.Number = number;
  turn.Side = side;
  turn.Kind = kind;
  return turn;
}

// A reply of this board's about the copy's game, with the game's next seq.
Packet Reply(const LeagueBoard& board, LeagueCopy& copy, PacketOp op) {
  Packet reply;
  reply.league = board.league;
  reply.origin = board.self;
  reply.game = copy.league.id;
  // Taking the seq advances the counter in `copy`, so callers pass result.game. Taken from any
  // other copy, the new count would be lost and the next reply would use the same seq again.
  reply.seq = copy.league.TakeSeq();
  reply.op = op;
  return reply;
}

ApplyResult Offer(const std::optional<LeagueCopy>& copy, const Packet& packet,
                  const std::string& last_move_time) {
  if (copy) return Refused("an offer of a game this board has already");
  ApplyResult result;
  result.verdict = ApplyVerdict::kApplied;
  result.created = true;
  result.record_changed = true;
  GameRecord& record = result.game.record;
  SetInitialPosition(record);
  record.Player1Name = packet.player;
  record.LastMoveTime = last_move_time;
  LeagueGame& league = result.game.league;
  league.id = packet.game;
  league.player1 = packet.player;
  league.state = LeagueState::kWaiting;
  league.remote_side = kPlayer1Side;
  league.remote_player = packet.player;
  league.remote_board = packet.board;
  league.remote_address = packet.origin;
  league.draw_offers = packet.draw_offers;
  league.days_per_move = packet.days_per_move;
  league.no_move_loses = packet.no_move_loses;
  league.MarkApplied(packet.origin, packet.seq);
  result.reason = "offered by " + RemoteName(packet.player, packet.board);
  return result;
}

ApplyResult Join(const LeagueBoard& board, const LeagueCopy& copy, const Packet& packet,
                 const std::string& last_move_time) {
  if (!copy.league.IsHome(board.self)) return NotOurs("a join sent to a board not the game's home");
  const GameRecord& record = copy.record;
  const bool seat_free = copy.league.state == LeagueState::kOffered &&
                         record.Turn == kTurnWaiting && record.Player2Name == kEmptySeat &&
                         record.GameOver == 0;
  // Saved before a kill, the league file not yet: the seat is this joiner's already.
  // The seat is known by its joiner's board and name together: a `joined` already answered names
  // the board.
  const bool held = copy.league.state == LeagueState::kOffered &&
                    record.Player2Name == packet.player && record.Turn == kTurnPlayer1 &&
                    record.MoveCount == 0 &&
                    (!copy.joined_sent || *copy.joined_sent == packet.origin);
  if (!seat_free && !held) {
    // Another caller got the seat first; the `joined` that went to every board tells his.
    return Recorded(
        copy, packet, ApplyVerdict::kApplied,
        "join of " + RemoteName(packet.player, packet.board) + " too late: the seat is taken");
  }
  ApplyResult result = Recorded(copy, packet, held ? ApplyVerdict::kHeld : ApplyVerdict::kApplied,
                                "joined by " + RemoteName(packet.player, packet.board));
  LeagueCopy& game = result.game;
  if (!held) {
    game.record.Player2Name = packet.player;
    game.record.Turn = kTurnPlayer1;
    game.record.LastMoveTime = last_move_time;
    result.record_changed = true;
  }
  game.league.state = LeagueState::kPlaying;
  game.league.remote_side = kPlayer2Side;
  game.league.remote_player = packet.player;
  game.league.remote_board = packet.board;
  game.league.remote_address = packet.origin;
  Packet joined = Reply(board, game, PacketOp::kJoined);
  joined.player = packet.player;
  joined.board = packet.board;
  joined.address = packet.origin;
  // The home player may have left a message while the game waited: the joiner's board takes it.
  if (const std::string own = LeagueSlotText(game.record.Player1Message); own != kEmptyField) {
    joined.message = own;
  }
  result.replies.push_back(std::move(joined));
  return result;
}

ApplyResult Joined(const LeagueBoard& board, const LeagueCopy& copy, const Packet& packet) {
  const LeagueState state = copy.league.state;
  if (state == LeagueState::kJoinSent) {
    // The caller is known by his board's address and his name together: two boards may bear
    // one name. A `joined` of an older board names its joiner's board by name alone.
    const bool ours =
        packet.player == PacketText(copy.record.Player2Name, kMaxPacketPlayerLength) &&
        (packet.address ? *packet.address == board.self : packet.board == board.board_name);
    if (ours) {
      ApplyResult result = Recorded(copy, packet, ApplyVerdict::kApplied,
                                    "the seat is " + copy.record.Player2Name + "'s");
      result.game.league.state = LeagueState::kPlaying;
      // The home player's slot as his board has it (an older home board's `joined` has none).
      if (packet.message && copy.record.Player1Message != MessageText(packet)) {
        result.game.record.Player1Message = MessageText(packet);
        result.record_changed = true;
      }
      if (result.game.record.Turn == kTurnWaiting) {
        result.game.record.Turn = kTurnPlayer1;
        result.record_changed = true;
      }
      return result;
    }
    ApplyResult result = Recorded(copy, packet, ApplyVerdict::kApplied,
                                  "the seat went to " + RemoteName(packet.player, packet.board) +
                                      ", not to " + copy.record.Player2Name);
    result.game.league.state = LeagueState::kLost;
    result.game.league.lost_player = copy.record.Player2Name;
    return result;
  }
  ApplyResult result = Recorded(copy, packet, ApplyVerdict::kApplied,
                                "joined by " + RemoteName(packet.player, packet.board));
  if (state == LeagueState::kWaiting) result.game.league.state = LeagueState::kDropped;
  return result;
}

ApplyResult Gone(const LeagueCopy& copy, const Packet& packet) {
  ApplyResult result = Recorded(copy, packet, ApplyVerdict::kApplied, "gone from the league");
  LeagueGame& league = result.game.league;
  // A game in play that its home board deleted (idle): it goes here too, with the next daily run.
  const bool idle_at_home =
      league.state == LeagueState::kPlaying && copy.record.GameOver == 0 && league.remote_side == 1;
  if (league.state == LeagueState::kWaiting || idle_at_home) {
    league.state = LeagueState::kDropped;
  } else if (league.state == LeagueState::kJoinSent) {
    league.state = LeagueState::kLost;
    league.lost_player = copy.record.Player2Name;
  }
  return result;
}

// The checks every operation of a player on a game in play shares: its side is the remote one.
std::string PlayerProblem(const LeagueCopy& copy, const Packet& packet) {
  // An ended game passes this check, so that a repeated last move or give-up can still be
  // recognized as held. The handlers themselves test GameOver before they change the record.
  if (copy.league.state != LeagueState::kPlaying && copy.league.state != LeagueState::kEnded) {
    return std::string("the game is ") + std::string(LeagueStateName(copy.league.state)) +
           " here, not in play";
  }
  if (packet.side != copy.league.remote_side) {
    return "side " + std::to_string(packet.side) + " is this board's player";
  }
  if (packet.origin != copy.league.remote_address) return "not from the other player's board";
  return "";
}

// A turn saved before a kill, its seq not yet recorded; its history line may still be missing.
ApplyResult HeldTurn(const LeagueCopy& copy, const Packet& packet) {
  const GameRecord& record = copy.record;
  ApplyResult held = Recorded(copy, packet, ApplyVerdict::kHeld, "moved " + packet.path);
  if (const std::optional<std::vector<Square>> path = ParseLeaguePath(packet.path)) {
    held.turn = TurnOf(record.MoveCount, SenderSide(packet), TurnKind::kMove);
    held.turn->Path = *path;
  }
  if (record.GameOver == 1) held.game.league.state = LeagueState::kEnded;
  return held;
}

// The win by the last piece taken, or with the game's no_move_loses by the opponent's last legal
// move gone: one line, as the door writes it.
void ScoreWin(ApplyResult& result, PlayerSide side, int won_at) {
  const GameRecord& after = result.game.record;
  result.game.league.state = LeagueState::kEnded;
  result.score = ScoreLine::kWin;
  result.winner = SeatName(after, side);
  result.loser = SeatName(after, OtherSide(side));
  result.moves = won_at;
  result.winner_side = side;
}

ApplyResult PlayTurn(const LeagueCopy& copy, const Packet& packet,
                     const std::string& last_move_time) {
  if (std::string problem = PlayerProblem(copy, packet); !problem.empty()) {
    return Refused(problem);
  }
  const GameRecord& record = copy.record;
  if (SendersRecord(record, copy, packet)) return HeldTurn(copy, packet);
  // A move that crossed this board's player giving up: the game ended before it came.
  if (record.GameOver != 0) return NotOurs("a move in a game over here");
  if (record.Turn != packet.side)
    return Refused("not side " + std::to_string(packet.side) + "'s turn");
  const std::optional<std::vector<Square>> path = ParseLeaguePath(packet.path);
  if (!path) return Refused("the path " + packet.path + " is no move");
  GameRecord after = record;
  PathPlay play = PlayPath(after, SideFromNumber(packet.side), *path, copy.league.no_move_loses);
  if (play.refusal != Refusal::kNone) return Refused("the rules refuse " + packet.path);
  MessageSlot(after, SenderSide(packet)) = MessageText(packet);
  if (play.blocked && !SendersRecord(after, copy, packet)) {
    // A turn cut off by the end of its call is saved where its piece stands, not yet won: the
    // blocked side's board ends the game when he opens it (and tells the other by a `giveup`).
    GameRecord open = after;
    open.GameOver = 0;
    if (SendersRecord(open, copy, packet)) {
      after = open;
      play = PathPlay{};
    }
  }
  if (!SendersRecord(after, copy, packet)) {
    // The two boards' records differ (the board, the counters or a message slot): held for the
    // sysop, as every later packet of its origin waits behind this one.
    return HeldForSysop(copy, "the record after " + packet.path +
                                  " is not the sender's (board, counters or messages)");
  }
  after.LastMoveTime = last_move_time;
  ApplyResult result = Recorded(copy, packet, ApplyVerdict::kApplied, "moved " + packet.path);
  result.game.record = after;
  result.record_changed = true;
  result.turn = TurnOf(after.MoveCount, SenderSide(packet), TurnKind::kMove);
  result.turn->Path = *path;
  if (play.won) ScoreWin(result, SenderSide(packet), play.won_at);
  return result;
}

ApplyResult NewMessage(const LeagueCopy& copy, const Packet& packet) {
  if (std::string problem = PlayerProblem(copy, packet); !problem.empty()) {
    return Refused(problem);
  }
  const std::string text = MessageText(packet);
  GameRecord record = copy.record;
  const bool held = MessageSlot(record, SenderSide(packet)) == text;
  // (The slot of a record saved before its league file holds the text already: held.)
  ApplyResult result =
      Recorded(copy, packet, held ? ApplyVerdict::kHeld : ApplyVerdict::kApplied, "a message");
  if (!held) {
    MessageSlot(result.game.record, SenderSide(packet)) = text;
    result.record_changed = true;
  }
  return result;
}

}  // namespace league_apply_steps

using namespace league_apply_steps;

ApplyResult ApplyBoardLeft(const LeagueBoard& board, const LeagueCopy& copy, const FtnAddress& left,
                           const std::string& last_move_time) {
  ApplyResult result;
  result.verdict = ApplyVerdict::kApplied;
  result.game = copy;
  LeagueGame& league = result.game.league;
  const bool self = left == board.self;
  const bool in_play = copy.record.GameOver == 0 && league.state == LeagueState::kPlaying;
  if (in_play && (self || league.remote_address == left)) {
    const PlayerSide remote = SideFromNumber(league.remote_side);
    const PlayerSide side = self ? OtherSide(remote) : remote;
    EndAsGivenUp(result, side, last_move_time);
    result.reason = "given up by " + SeatName(copy.record, side) + ": " + FtnAddressText(left) +
                    " left the league";
    return result;
  }
  if ((self || league.id.home == left) &&
      (league.state == LeagueState::kWaiting || league.state == LeagueState::kJoinSent)) {
    if (league.state == LeagueState::kJoinSent) {
      league.state = LeagueState::kLost;
      league.lost_player = copy.record.Player2Name;
    } else {
      league.state = LeagueState::kDropped;
    }
    result.reason = "dropped: " + FtnAddressText(left) + " left the league";
    return result;
  }
  if (self && league.state == LeagueState::kOffered && copy.record.GameOver == 0) {
    EndAsGivenUp(result, kPlayer1Side, last_move_time);
    result.replies.push_back(Reply(board, result.game, PacketOp::kGone));
    result.reason = "offer withdrawn: this board leaves the league";
    return result;
  }
  return NotOurs("not a game with " + FtnAddressText(left));
}

namespace {

LeagueEnding LeagueEndingOf(ScoreLine score) {
  switch (score) {
    case ScoreLine::kDefault: return LeagueEnding::kDefault;
    case ScoreLine::kDraw: return LeagueEnding::kDraw;
    case ScoreLine::kTime: return LeagueEnding::kTime;
    case ScoreLine::kWin:
    case ScoreLine::kNone: break;
  }
  return LeagueEnding::kWin;
}

// A game of this board's home that the packet ended (its scoreboard line is written, or a
// winning turn the record held): its result goes to every board, the game's last packet. A game
// its league file had ended already (a give-up that crossed the win) has its result told.
void AddLeagueResult(const LeagueBoard& board, const std::optional<LeagueCopy>& before,
                     const Packet& packet, ApplyResult& result) {
  const bool saved =
      result.verdict == ApplyVerdict::kApplied || result.verdict == ApplyVerdict::kHeld;
  LeagueCopy& game = result.game;
  if (!saved || !before || before->league.state == LeagueState::kEnded ||
      game.league.id.home != board.self || game.record.GameOver != 1 ||
      game.league.remote_side == 0) {
    return;
  }
  LeagueEnding ending = LeagueEndingOf(result.score);
  PlayerSide winner = SideFromNumber(result.winner_side);
  int moves = result.moves;
  if (result.score == ScoreLine::kNone) {
    // A winning turn saved by a toss cut off before its league file: the win keeps the loser's
    // turn. (The toss sends the copy it kept then, when it kept one.)
    if (packet.op != PacketOp::kTurn) return;
    winner = OtherSide(SideFromNumber(game.record.Turn));
    moves = game.record.MoveCount;
  }
  const LeagueResult told =
      HomeResultOf(game.record, game.league, board.board_name, ending, winner, board.today, moves);
  result.replies.push_back(ResultPacketOf(told, board.league));
}

// A game whose result this board's toss decided from `packet` and whose save a kill cut off,
// finished since from its ending line (at the door or in the daily run): the record holds the
// packet's play but the sender's slot as it was before. With the slot the packet carries it is
// the record the packet's save meant; nothing when that is not so.
std::optional<GameRecord> FinishedWithoutSendersSlot(const GameRecord& record,
                                                     const Packet& packet) {
  if (record.GameOver != 1 || packet.digest.empty() || (packet.side != 1 && packet.side != 2)) {
    return std::nullopt;
  }
  if (OpRuleOf(packet.op).shown_by != OpSaveShows::kDigest) return std::nullopt;
  if (DigestIsRecords(record, packet.digest)) return std::nullopt;
  GameRecord fitted = record;
  MessageSlot(fitted, SenderSide(packet)) = MessageText(packet);
  if (!DigestIsRecords(fitted, packet.digest)) return std::nullopt;
  return fitted;
}

ApplyResult ApplyToGame(const LeagueBoard& board, const LeagueCopy& copy, const Packet& packet,
                        const std::string& last_move_time) {
  // Only the home board speaks for the game's seat; only the two players' boards for its play.
  switch (packet.op) {
    case PacketOp::kJoin: return Join(board, copy, packet, last_move_time);
    case PacketOp::kJoined: return Joined(board, copy, packet);
    case PacketOp::kGone: return Gone(copy, packet);
    case PacketOp::kTurn: return PlayTurn(copy, packet, last_move_time);
    case PacketOp::kMessage: return NewMessage(copy, packet);
    case PacketOp::kGiveUp: return GaveUp(copy, packet, last_move_time);
    case PacketOp::kDrawOffer: return OfferedDraw(copy, packet, last_move_time);
    case PacketOp::kDrawAnswer: return AnsweredDraw(copy, packet, last_move_time);
    case PacketOp::kTimeLost: return LostOnTime(copy, packet, last_move_time);
    case PacketOp::kSysopEnd: return EndedBySysop(copy, packet, last_move_time);
    // No default: a new operation is not built until its applier is named here.
    case PacketOp::kOffer:                 // applied above: it needs no game
    case PacketOp::kLeave: break;          // about no one game: ApplyBoardLeft, game by game
    case PacketOp::kResult: break;         // about the league: its results file (KeepLeagueResult)
    case PacketOp::kResultsWanted: break;  // about no game: the hub writes its results (toss)
  }
  return NotOurs("not about one game");
}

}  // namespace

ApplyResult ApplyLeaguePacket(const LeagueBoard& board, const std::optional<LeagueCopy>& copy,
                              const Packet& packet, const std::string& last_move_time) {
  if (packet.origin == board.self) return NotOurs("a packet of this board's own");
  if (packet.op == PacketOp::kOffer) return Offer(copy, packet, last_move_time);
  if (!copy) return NotOurs("about a game this board does not have");
  if (PlayerProblem(*copy, packet).empty()) {
    if (std::optional<GameRecord> fitted = FinishedWithoutSendersSlot(copy->record, packet)) {
      LeagueCopy with_slot = *copy;
      with_slot.record = *fitted;
      ApplyResult result = ApplyToGame(board, with_slot, packet, last_move_time);
      // Held: saved with the sender's slot, as the packet's save left it.
      if (result.verdict == ApplyVerdict::kHeld) result.record_changed = true;
      AddLeagueResult(board, copy, packet, result);
      return result;
    }
  }
  ApplyResult result = ApplyToGame(board, *copy, packet, last_move_time);
  AddLeagueResult(board, copy, packet, result);
  return result;
}

}  // namespace marvolen
