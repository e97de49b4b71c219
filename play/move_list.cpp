/*
 * Turns a game's history into wrapped lines of text: MakeMoveList takes the turns in order, has
 * TurnText word each one, and either appends it to the last line or starts a new one.
 */
#include "play/move_list.h"

namespace marvolen {

std::string TurnText(const HistoryTurn& turn) {
  std::string text = std::to_string(turn.Number) + ".";
  switch (turn.Kind) {
    case TurnKind::kMove:
      for (std::size_t i = 0; i < turn.Path.size(); ++i) {
        if (i > 0) text += '-';
        text += SquareName(turn.Path[i]);
      }
      break;
    case TurnKind::kGiveUp:
      text += std::string(SideName(SideFromNumber(turn.Side))) + " gave up";
      break;
    case TurnKind::kEvent:
      text += std::string(SideName(SideFromNumber(turn.Side))) + " " + turn.Word;
      break;
  }
  return text;
}

MoveList MakeMoveList(const std::vector<HistoryTurn>& turns, std::size_t width) {
  MoveList list;
  for (const HistoryTurn& turn : turns) {
    const std::string text = TurnText(turn);
    // The 2 is the gap before the turn: at width 79, "1.F2-E3" (7 characters) still fits after 70
    // characters but not after 71. A turn is never split, so one longer than the width overruns
    // its own line.
    if (list.lines.empty() || list.lines.back().size() + 2 + text.size() > width) {
      list.lines.emplace_back();
    } else {
      list.lines.back() += "  ";
    }
    // Taken after the gap is added and before the text, so it points at the turn's first
    // character.
    list.last_turn_at = list.lines.back().size();
    list.lines.back() += text;
  }
  return list;
}

}  // namespace marvolen
