#pragma once
// The write-ahead of a league packet this board sends after a local save, and its heal. The
// sender keeps the packet's copy in interbbs/sent/ (durable) with the game's next seq BEFORE it
// saves the record, then saves, then writes the packet into the fileboxes, then advances the
// league file's next seq. A kill anywhere leaves a kept copy whose seq is still the league file's
// next: the heal (the next toss, the daily run, the door before it next sends on the game) then
// writes it into the boxes again when the record shows the save happened, or drops the copy when
// it did not (the seq is free again), and advances the league file. Nothing is lost, and no seq is
// used twice.
//
// A visit (or a daily run) that ends the game keeps its packets first, then decides the result
// (its ending line and its scoreboard line, game/game_result.h), then saves. A kill after the
// decision leaves a result whose save was cut off: it is finished FIRST (FinishLeagueResult: the
// save, with the sender's message slot as the kept packet carries it), and only then is the kept
// packet judged against the record, so it goes out exactly when the result is saved, and is
// dropped only when no result was decided.
#include <functional>
#include <string>
#include <vector>

#include "game/game_record.h"
#include "game/game_result.h"
#include "interbbs/league_file.h"
#include "interbbs/outbound.h"

namespace marvolen {

// True when `record` and `league` (as they are on the disk now) show that the save `packet` tells
// of happened: a turn or give-up whose digest is the record's play state, a message that is the
// record's slot of its side, a `gone` of a game over, an offer whose league file is written, a
// join or a door's `joined` whose player has the seat (still waiting for the home board's answer,
// or in play).
bool RecordShowsSend(const GameRecord& record, const LeagueGame& league, const Packet& packet);

struct SendHeal {
  int published = 0;  // kept packets written into the boxes again
  int dropped = 0;    // kept packets of a save that never happened, removed
  bool league_written = false;
  std::vector<std::string> log_lines;
};

// Heals game `number` (its record as on the disk, its league file) after a kill in a send, with
// the game's lock held. `sent` is the sent folder (interbbs/sent/). The kept copies of this
// board's packets on the game from the league file's next seq on, one after the other (turns,
// messages, give-ups, a `gone`; an offer, a join or a door's joined alone), are one visit's:
// published together when the record shows any of them happened (a turn then a give-up: the record
// is the give-up's state), else dropped. The league file is then written with its next seq after
// them (state ended for a game over, join-sent after a join, playing after a joined); `league` is
// updated. Nothing to heal: nothing is written.
SendHeal HealLeagueSends(FileSystem& game_folder, FileSystem& sent,
                         const InterBbsSettings& settings, const OpenDirectory& open_directory,
                         int number, const GameRecord& record, LeagueGame& league);

// Game `number` held for play in `file`, `game` its record as loaded and `league` its league file:
// a result decided and cut off before its save is finished (FinishUnsavedResult), its scoreboard
// line naming the players as every line of the game does (LeagueResultNames), and the record
// saved with the message slot of the side whose kept packet (in `sent`, from the league file's
// next seq; none when `sent` is null) decided it, when its digest is the record's with that slot.
// `game` becomes the record saved. `keep_file`: the ending file outlives the result.
Result<std::optional<FinishedResult>> FinishLeagueResult(FileSystem& game_folder, FileSystem* sent,
                                                         const InterBbsSettings& settings,
                                                         GameFile& file, int number,
                                                         GameRecord& game, const LeagueGame& league,
                                                         bool keep_file, bool* unfit = nullptr);

// Game `number` (`league` its league file) opened for play, with the folder's lock held: a result
// cut off before its save finished (FinishLeagueResult), its index entry then written, each log
// line to `log`; `record` becomes the record as it then stands. False, the game left for the next
// heal, when it cannot be opened, read or finished.
bool FinishLeagueGame(FileSystem& game_folder, FileSystem* sent, const InterBbsSettings& settings,
                      int number, const LeagueGame& league, bool keep_endings, GameRecord& record,
                      const std::function<void(const std::string&)>& log);

// The message slots this board's player's packets on `league`'s game carried, from their copies
// kept in `sent` (seq 1 up to the league file's next): "**" first, then each turn's and give-up's
// message ("**" for none) and each message's, each once.
std::vector<std::string> SlotsSent(FileSystem& sent, const FtnAddress& self,
                                   const LeagueGame& league);

// True when some league game of the folder has a kept visit's packet at its next seq: read without
// any lock, so that a toss with nothing to apply takes the folder's lock only when there is a heal
// to make.
bool SendsToHeal(FileSystem& game_folder, const InterBbsSettings& settings,
                 const OpenDirectory& open_directory);

// Every league game of the game folder healed so, with the folder's lock held (the toss before it
// applies a packet, the daily run); each log line to `log`. Nothing is read beyond the listing
// when the sent folder is missing or empty. A game with a kept packet to judge has a result cut
// off before its save finished first (its index entry then written); `keep_endings`: this
// board's [rules] settings keep ending files.
void HealFolderSends(FileSystem& game_folder, const InterBbsSettings& settings,
                     const OpenDirectory& open_directory,
                     const std::function<void(const std::string&)>& log, bool keep_endings = false);

}  // namespace marvolen
