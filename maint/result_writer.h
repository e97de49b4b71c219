#pragma once
// What an applied league packet's result (maint/league_apply.h) writes in the game folder, in the
// order a toss killed at any moment heals: a new replica's league file, game and index entry; or
// for a game this board has, its ending file's draw lines, a result decided (its ending line and
// scoreboard line), the record, the history's turn, the replies, the index entry, and last the
// league file with the seq. A result the record already held (ApplyVerdict::kHeld) writes again
// only what is not there yet; its scoreboard line was written before its record was saved.
#include "common/dates.h"
#include "maint/league_apply.h"
#include "maint/maintenance_settings.h"
#include "maint/toss_context.h"

namespace marvolen {

// A new replica (an offer) at the index's next number, when one is free (MaxGames of `config`):
// waiting when none is, or when a game the index does not list is in the way; stuck when a write
// fails.
Handled CreateGame(Toss& toss, const MaintenanceSettings& config, const ApplyResult& result);

// The result's effect on game `number`, `before` its record as the packet found it, dated `now`;
// stuck when a write fails. A result a packet decides is decided before the record is saved
// (game/game_result.h), its scoreboard line naming the other board's player with his board.
Handled SaveGame(Toss& toss, int number, const GameRecord& before, const ApplyResult& result,
                 const DateTime& now);

// A league game the index does not list yet (a toss killed between the game and its entry):
// listed now, in number order.
void HealIndex(Toss& toss);

}  // namespace marvolen
