#pragma once
// How the lobby's commands reach the index and the game files: every access runs through the
// error trap with the file-in-use retry armed first, and the outcomes a command answers itself
// (a missing, held or damaged game) come back as values.
#include <string>

#include "game/game_index.h"
#include "game/game_record.h"
#include "session/door_context.h"
#include "session/game_messages.h"

namespace marvolen {

// Loads the open game into the current game. A damaged record: the file is closed, the caller
// is told (with a key wait) and the damage logged; returns false.
bool LoadLobbyGame(DoorContext& context, int section, GameFile& file);

// The index entry that game `game` (just loaded) should have, for a table entry found out of
// date. `known` is the entry as the table holds it; its drawn side and, for a finished game whose
// winner the record does not tell, its win code are kept.
IndexEntry EntryFromRecord(const GameRecord& game, const IndexEntry& known);

}  // namespace marvolen
