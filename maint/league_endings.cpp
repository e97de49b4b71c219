// The appliers of the packets that end a league game or offer to (a give-up, a draw offer and its
// answer, a loss on time, the home board's sysop's end), and what a give-up means to the result,
// for maint/league_apply.cpp.
#include <algorithm>

#include "common/fields.h"
#include "game/move_verdict.h"
#include "maint/console_end.h"
#include "maint/league_apply.h"
#include "maint/league_apply_steps.h"

namespace marvolen {
namespace league_apply_steps {

// What `side` giving up means beyond the record: the game ended, its history turn, the winner
// and, with both seats taken, the scoreboard line.
void ScoreGivenUp(ApplyResult& result, PlayerSide side) {
  const GameRecord& record = result.game.record;
  const PlayerSide winner = OtherSide(side);
  result.game.league.state = LeagueState::kEnded;
  result.turn = TurnOf(record.MoveCount, side, TurnKind::kGiveUp);
  result.winner_side = winner;
  if (SeatName(record, winner) != kEmptySeat) {
    result.score = ScoreLine::kDefault;
    result.winner = SeatName(record, winner);
    result.loser = SeatName(record, side);
  }
}

// Game over as given up by `side`: the record, its history turn and its scoreboard line.
void EndAsGivenUp(ApplyResult& result, PlayerSide side, const std::string& last_move_time) {
  GameRecord& record = result.game.record;
  record.GameOver = 1;
  record.Turn = kTurnGivenUp;
  record.LastMoveTime = last_move_time;
  result.record_changed = true;
  ScoreGivenUp(result, side);
}

// With the game's no_move_loses: whether `side`, to move in `record`, has no legal move, so that
// its `giveup` is the loss the door declared when it opened the game (make_move's EndBlockedGame).
bool BlockedSide(const LeagueCopy& copy, const GameRecord& record, PlayerSide side) {
  return copy.league.no_move_loses && record.Turn == side && !HasLegalMove(record.board, side);
}

// The blocked side's loss as its board ended it: GameOver with the turn still the loser's, and
// the win line of the other side counted as the capture of the last piece counts it.
void ScoreBlocked(ApplyResult& result, PlayerSide side) {
  const GameRecord& record = result.game.record;
  const PlayerSide winner = OtherSide(side);
  result.game.league.state = LeagueState::kEnded;
  result.score = ScoreLine::kWin;
  result.winner = SeatName(record, winner);
  result.loser = SeatName(record, side);
  result.moves = std::max(0, record.MoveCount - 1);
  result.winner_side = winner;
}

ApplyResult BlockedLoss(const LeagueCopy& copy, const Packet& packet,
                        const std::string& last_move_time) {
  const GameRecord& record = copy.record;
  if (record.GameOver == 1 && SendersRecord(record, copy, packet)) {
    ApplyResult held = Recorded(copy, packet, ApplyVerdict::kHeld, "no legal move left");
    ScoreBlocked(held, SenderSide(packet));
    return held;
  }
  if (record.GameOver != 0) return Refused("the game is over");
  GameRecord after = record;
  after.GameOver = 1;
  MessageSlot(after, SenderSide(packet)) = MessageText(packet);
  if (!SendersRecord(after, copy, packet)) {
    return HeldForSysop(copy, "the record after the blocked side's loss is not the sender's");
  }
  after.LastMoveTime = last_move_time;
  ApplyResult result = Recorded(copy, packet, ApplyVerdict::kApplied, "no legal move left");
  result.game.record = after;
  result.record_changed = true;
  ScoreBlocked(result, SenderSide(packet));
  return result;
}

ApplyResult GaveUp(const LeagueCopy& copy, const Packet& packet,
                   const std::string& last_move_time) {
  if (std::string problem = PlayerProblem(copy, packet); !problem.empty()) {
    return Refused(problem);
  }
  const GameRecord& record = copy.record;
  if (BlockedSide(copy, record, SenderSide(packet)))
    return BlockedLoss(copy, packet, last_move_time);
  if (record.Turn == kTurnGivenUp && record.GameOver == 1) {
    ApplyResult held = Recorded(copy, packet, ApplyVerdict::kHeld, "given up");
    if (MessageSlot(held.game.record, SenderSide(packet)) != MessageText(packet)) {
      MessageSlot(held.game.record, SenderSide(packet)) = MessageText(packet);
      held.record_changed = true;
    }
    ScoreGivenUp(held, SenderSide(packet));
    return held;
  }
  if (record.GameOver != 0) return Refused("the game is over");
  ApplyResult result = Recorded(copy, packet, ApplyVerdict::kApplied, "given up");
  // The giver's visit may have changed his slot (a message read clears it): the packet says how
  // it ends.
  MessageSlot(result.game.record, SenderSide(packet)) = MessageText(packet);
  EndAsGivenUp(result, SenderSide(packet), last_move_time);
  // A give-up may cross a move of this board's player that the giver had not seen yet: the
  // player gave the game up all the same. (The digest leaves out LastMoveTime.)
  if (!SendersRecord(result.game.record, copy, packet)) {
    result.reason = "given up (crossing a move of this board's)";
  }
  return result;
}

// The checks a draw offer and its answer share beyond a player's: the game's rules (the home
// board's, carried in its offer) allow draw offers, and the game is in play.
std::string DrawProblem(const LeagueCopy& copy, const Packet& packet) {
  if (std::string problem = PlayerProblem(copy, packet); !problem.empty()) return problem;
  if (!copy.league.draw_offers) return "draw offers are not this game's rules";
  return "";
}

EndingLine EndingOf(EndingWord word, int side, int moves) {
  EndingLine line;
  line.Word = word;
  line.Side = side;
  line.Moves = moves;
  return line;
}

ApplyResult OfferedDraw(const LeagueCopy& copy, const Packet& packet,
                        const std::string& last_move_time) {
  if (std::string problem = DrawProblem(copy, packet); !problem.empty()) return Refused(problem);
  const GameRecord& record = copy.record;
  const int other = OtherSide(SenderSide(packet));
  if (record.GameOver == 0 && record.Turn == other && SendersRecord(record, copy, packet)) {
    // Saved before a kill (its ending line first), its seq not yet recorded.
    return Recorded(copy, packet, ApplyVerdict::kHeld, "a draw offered");
  }
  if (record.GameOver != 0) return NotOurs("a draw offer in a game over here");
  if (record.Turn != packet.side) {
    return Refused("not side " + std::to_string(packet.side) + "'s turn");
  }
  GameRecord after = record;
  after.Turn = static_cast<int16_t>(other);
  MessageSlot(after, SenderSide(packet)) = MessageText(packet);
  if (!SendersRecord(after, copy, packet)) {
    return HeldForSysop(copy, "the record after the draw offer is not the sender's");
  }
  after.LastMoveTime = last_move_time;
  ApplyResult result = Recorded(copy, packet, ApplyVerdict::kApplied, "a draw offered");
  result.game.record = after;
  result.record_changed = true;
  result.ending_before = EndingOf(EndingWord::kOffer, packet.side, record.MoveCount);
  return result;
}

// The score line and index code of a game drawn by agreement.
void ScoreDrawn(ApplyResult& result) {
  result.game.league.state = LeagueState::kEnded;
  result.drawn = true;
  result.score = ScoreLine::kDraw;
  result.winner = result.game.record.Player1Name;  // a draw names both players in seat order
  result.loser = result.game.record.Player2Name;
  result.moves = result.game.record.MoveCount;
}

ApplyResult AnsweredDraw(const LeagueCopy& copy, const Packet& packet,
                         const std::string& last_move_time) {
  if (std::string problem = DrawProblem(copy, packet); !problem.empty()) return Refused(problem);
  const GameRecord& record = copy.record;
  const int offerer = OtherSide(SenderSide(packet));
  const bool held = packet.draw_accepted ? record.GameOver == 1 && record.Turn == packet.side
                                         : record.GameOver == 0 && record.Turn == offerer;
  if (held && SendersRecord(record, copy, packet)) {
    ApplyResult result = Recorded(copy, packet, ApplyVerdict::kHeld,
                                  packet.draw_accepted ? "the draw accepted" : "the draw declined");
    if (packet.draw_accepted) ScoreDrawn(result);
    return result;
  }
  if (record.GameOver != 0) return NotOurs("a draw answer in a game over here");
  if (record.Turn != packet.side || copy.draw_offer_by != offerer) {
    return Refused("no draw offer of side " + std::to_string(offerer) + " waits for an answer");
  }
  GameRecord after = record;
  if (packet.draw_accepted) {
    after.GameOver = 1;
  } else {
    after.Turn = static_cast<int16_t>(offerer);  // no move was made: the offerer is to move
  }
  MessageSlot(after, SenderSide(packet)) = MessageText(packet);
  if (!SendersRecord(after, copy, packet)) {
    return HeldForSysop(copy, "the record after the draw answer is not the sender's");
  }
  // Accepting a draw is no move: the record keeps the time of the last one, as the door's save.
  if (!packet.draw_accepted) after.LastMoveTime = last_move_time;
  ApplyResult result = Recorded(copy, packet, ApplyVerdict::kApplied,
                                packet.draw_accepted ? "the draw accepted" : "the draw declined");
  result.game.record = after;
  result.record_changed = true;
  if (packet.draw_accepted) {
    result.ending_before = EndingOf(EndingWord::kDrawn, packet.side, record.MoveCount);
    ScoreDrawn(result);
  } else {
    result.ending_after = EndingOf(EndingWord::kDeclined, offerer, record.MoveCount);
  }
  return result;
}

// The home board's daily run found `side` past the game's deadline (its rules, its count): the
// game is the other side's, on this board as on the home board.
ApplyResult LostOnTime(const LeagueCopy& copy, const Packet& packet,
                       const std::string& last_move_time) {
  const LeagueGame& league = copy.league;
  if (league.state != LeagueState::kPlaying && league.state != LeagueState::kEnded) {
    return Refused(std::string("the game is ") + std::string(LeagueStateName(league.state)) +
                   " here, not in play");
  }
  if (league.days_per_move <= 0) return Refused("this game has no deadline");
  const GameRecord& record = copy.record;
  GameRecord after = record;
  after.GameOver = 1;
  const bool held = record.GameOver == 1 && SendersRecord(record, copy, packet);
  if (!held) {
    if (record.GameOver != 0) return NotOurs("a loss on time in a game over here");
    if (record.Turn != packet.side) {
      return Refused("side " + std::to_string(packet.side) + " was not to move");
    }
    if (!SendersRecord(after, copy, packet)) {
      return HeldForSysop(copy, "the record lost on time is not the home board's");
    }
  }
  ApplyResult result = Recorded(copy, packet, held ? ApplyVerdict::kHeld : ApplyVerdict::kApplied,
                                "lost on time by side " + std::to_string(packet.side));
  if (!held) {
    after.LastMoveTime = last_move_time;
    result.game.record = after;
    result.record_changed = true;
    result.ending_before = EndingOf(EndingWord::kTime, packet.side, record.MoveCount);
  }
  const PlayerSide winner = OtherSide(SenderSide(packet));
  result.game.league.state = LeagueState::kEnded;
  result.score = ScoreLine::kTime;
  result.winner = SeatName(result.game.record, winner);
  result.loser = SeatName(result.game.record, SenderSide(packet));
  result.moves = result.game.record.MoveCount;
  result.winner_side = winner;
  return result;
}

// The home board's sysop ended the game: decided as the home board decided it (its ending line
// first, as a loss on time is), the record as the home board saved it, the give-up's or the
// draw's scoreboard line, and the history's line naming the sysop's decision.
ApplyResult EndedBySysop(const LeagueCopy& copy, const Packet& packet,
                         const std::string& last_move_time) {
  const LeagueGame& league = copy.league;
  if (packet.origin != league.id.home) return Refused("only the game's home board ends it so");
  if (league.state != LeagueState::kPlaying && league.state != LeagueState::kEnded) {
    return Refused(std::string("the game is ") + std::string(LeagueStateName(league.state)) +
                   " here, not in play");
  }
  const bool draw = packet.ending == LeagueEnding::kDraw;
  if (draw && !league.draw_offers) return Refused("draw offers are not this game's rules");
  const GameRecord& record = copy.record;
  GameRecord after = record;
  after.GameOver = 1;
  if (!draw) after.Turn = kTurnGivenUp;
  const bool held = record.GameOver == 1 && SendersRecord(record, copy, packet);
  if (!held) {
    if (record.GameOver != 0) return NotOurs("a sysop's end in a game over here");
    if (draw && record.Turn != packet.side) {
      return Refused("side " + std::to_string(packet.side) + " was not to move");
    }
    if (!SendersRecord(after, copy, packet)) {
      return HeldForSysop(copy, "the record the sysop ended is not the home board's");
    }
  }
  const std::string what = draw ? std::string("drawn by the home board's sysop")
                                : "given to side " + std::to_string(OtherSide(SenderSide(packet))) +
                                      " by the home board's sysop";
  ApplyResult result =
      Recorded(copy, packet, held ? ApplyVerdict::kHeld : ApplyVerdict::kApplied, what);
  if (!held) {
    // A draw is no move: the record keeps the time of the last one, as on the home board.
    if (!draw) after.LastMoveTime = last_move_time;
    result.game.record = after;
    result.record_changed = true;
    if (draw) result.ending_before = EndingOf(EndingWord::kDrawn, packet.side, record.MoveCount);
  }
  HistoryTurn turn = TurnOf(record.MoveCount, SenderSide(packet), TurnKind::kEvent);
  if (draw) {
    ScoreDrawn(result);
    turn.Word = kSysopDrawWord;
  } else {
    const PlayerSide winner = OtherSide(SenderSide(packet));
    result.game.league.state = LeagueState::kEnded;
    result.score = ScoreLine::kDefault;
    result.winner = SeatName(result.game.record, winner);
    result.loser = SeatName(result.game.record, SenderSide(packet));
    result.winner_side = winner;
    turn.Side = winner;
    turn.Word = kSysopWinWord;
  }
  result.turn = turn;
  return result;
}

}  // namespace league_apply_steps
}  // namespace marvolen
