#pragma once
// The board screen: the current game's 8 x 8 board with row letters and column digits, the
// pieces, and beside it the players, whose turn it is, the last move's time and the move count.
// Plain mode draws text squares and "-+--+-" rules; colour mode draws background-coloured squares
// two text lines high. Output goes through the door library only; nothing is changed.
#include "session/door_context.h"

namespace marvolen {

// Clears the screen and draws context.game, always from player 1's side (WHITE at the bottom).
// For a caller who reads in words (SessionState::WordsMode) the board is sentences instead, one
// a line (game/board_words.h), with his legal moves on his turn.
void DrawBoard(DoorContext& context);

// For a caller who reads in words: `text` as lines within the words width, broken after ", ";
// otherwise one line as it stands.
void ShowWrappedLine(DoorContext& context, int color, std::string_view text);
// As ShowWrappedLine for a prompt: its last piece stays open as the prompt, ending with a blank.
void ShowWrappedPrompt(DoorContext& context, int color, std::string_view prompt);

}  // namespace marvolen
