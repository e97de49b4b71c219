#include "door/accessible_board.h"

#include "session/words_choice.h"

namespace marvolen {

Next AccessibleBoardCommand(DoorContext& context) {
  SessionState& state = context.state;
  state.WordsMode = state.WordsMode == 1 ? 0 : 1;
  KeepWordsChoice(context, state.WordsMode == 1);
  // The menu again, drawn as the caller now reads it.
  return Next::kMenu;
}

}  // namespace marvolen
