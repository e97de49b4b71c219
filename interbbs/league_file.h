#pragma once
// The league file of a game, MARVOLEN.nnn.LGE: what makes game nnn of this board a league game.
// It goes with its game (kLeagueSuffix is one of kGameSideFileSuffixes), so mvkill's renumbering
// renames it and its deletion deletes it; a game without one is a game of this board alone.
//
// A text file of CR LF lines, replaced whole (ReplaceFile: written, synced and renamed into
// place), never appended to:
//   MARVOLEN LEAGUE 21:1/101#17     the game id: home address # serial; the file's first line
//   player1: ALICE                  the record's Player1Name: a file beside another game is not
//   read state: playing                  below remote-side: 2                  the seat of the
//   caller of another board (0: none yet) remote-player: BOB              his name as the record
//   holds it (empty while none) remote-board: Far BBS           his board's name, for "BOB@Far BBS"
//   (empty while none) remote-address: 21:1/102        his board's address (absent while none)
//   lost-player: CAROL              state lost only: this board's caller whose join lost
//   next-seq: 5                     the seq of the next packet this board sends on this game
//   applied: 21:1/101 4             the last seq applied from that origin, one line per origin,
//   applied: 21:1/102 3             in address order
//
// The states, for the board that holds the file:
//   offered    home: the game waits for an opponent; the offer went to the league
//   waiting    a replica of another board's offer: a caller of this board may join it
//   join-sent  a replica this board's caller joined (his name in Player2Name, Turn still
//              waiting): the join went to the home board, which answers `joined`
//   playing    both seats taken, one of them this board's: turns go both ways
//   lost       this board's caller's join lost the race (another caller got the seat first);
//              the game is not this board's any more: listed to nobody, and lost-player is told
//              at his next call, after which the door writes `dropped`
//   dropped    not this board's game any more (another board's caller joined it, it is gone, or
//              its loser has been told): listed to nobody; the next daily run deletes it
//   ended      the game is over (won or given up) and nothing more is sent for it
//
// Writers: the door holding the game's lock (byte nnn), mvkill --toss holding the maintenance
// lock. The file is saved after the record it describes: a kill between the two leaves the
// record ahead of the file, which the toss heals (a packet whose digest the record already has
// only records its seq).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_names.h"
#include "common/ftn_address.h"
#include "common/result.h"
#include "game/game_record.h"
#include "interbbs/packet.h"
#include "platform/files.h"

namespace marvolen {

// The league file's longest text; a longer file is not read.
inline constexpr std::size_t kMaxLeagueFileSize = 4096;
// How many origins a game's file remembers (two players' boards, the home, a few spares).
inline constexpr std::size_t kMaxLeagueOrigins = 16;

enum class LeagueState { kOffered, kWaiting, kJoinSent, kPlaying, kLost, kDropped, kEnded };

// "offered", "waiting", "join-sent", "playing", "lost", "dropped", "ended".
std::string_view LeagueStateName(LeagueState state);

struct LeagueSeqMark {
  FtnAddress origin;
  std::uint32_t last = 0;
  friend bool operator==(const LeagueSeqMark&, const LeagueSeqMark&) = default;
};

struct LeagueGame {
  LeagueGameId id;
  std::string player1;  // the record's Player1Name (at most 25, printable)
  LeagueState state = LeagueState::kOffered;
  int remote_side = 0;        // 1 or 2; 0: no caller of another board yet
  std::string remote_player;  // at most 25, printable
  std::string remote_board;   // at most 40, printable
  std::optional<FtnAddress> remote_address;
  std::string lost_player;             // kLost only
  std::uint32_t next_seq = 1;          // 1 to kMaxPacketSequence
  std::vector<LeagueSeqMark> applied;  // in address order, each origin once, seq >= 1
  // The home board's [rules] draw_offers when the game was offered ("draw-offers: yes"), the
  // rule the game is played under on both boards, whatever this board's own MARVOLEN.INI says.
  bool draw_offers = false;
  // Its home board's [rules] days_per_move likewise ("days-per-move: N"; 0: none): the deadline
  // the home board's daily run alone judges.
  int days_per_move = 0;
  // Its home board's [rules] no_move_loses likewise ("no-move-loses: yes"): on both boards a side
  // left with no legal move has lost, and both boards' toss and door end the game alike.
  bool no_move_loses = false;

  // True when this board is the game's home.
  bool IsHome(const FtnAddress& self) const { return id.home == self; }
  // The last seq applied from `origin`; 0 when none.
  std::uint32_t LastApplied(const FtnAddress& origin) const;
  // Records `seq` as the last applied from `origin` (keeps the address order).
  void MarkApplied(const FtnAddress& origin, std::uint32_t seq);
  // Takes next_seq for a packet this board sends and counts it on.
  std::uint32_t TakeSeq() { return next_seq++; }
  // Whether the game is one this board's callers see at all (not lost, not dropped).
  bool Listed() const { return state != LeagueState::kLost && state != LeagueState::kDropped; }
  friend bool operator==(const LeagueGame&, const LeagueGame&) = default;
};

// The name shown for a caller of another board: "BOB@Far BBS".
std::string RemoteName(std::string_view player, std::string_view board);

// The text of the file (pure). A game that would not read back (a name with a control character,
// too long, more than kMaxLeagueOrigins origins, remote-side out of range) is still formatted;
// use LeagueGameProblem first to know.
std::string FormatLeagueGame(const LeagueGame& game);
// Empty when `game` would read back as itself; otherwise what is wrong.
std::string LeagueGameProblem(const LeagueGame& game);
// The file read back (pure): every line in its order, each once, values in range; anything else,
// and any byte after the last line, is nullopt.
std::optional<LeagueGame> ParseLeagueGame(std::string_view text);

// MARVOLEN.nnn.LGE.
std::string LeagueFileName(int number);

// Game `number`'s league file, for the record whose Player1Name is `player1`: nullopt when the
// game has none (a game of this board alone). A file that cannot be read, does not parse, or
// names another player 1 is kDamagedFile (its detail says which), so nobody plays a league game
// as a local one.
Result<std::optional<LeagueGame>> ReadLeagueGame(FileSystem& files, int number,
                                                 std::string_view player1);
// Replaces game `number`'s league file (ReplaceFile: durable when it returns). A game that
// LeagueGameProblem refuses is error 64 and nothing is written.
Status WriteLeagueGame(FileSystem& files, int number, const LeagueGame& game);

// Every league game of the folder: the games 1 to kMaxGameNumber whose game file exists and has a
// league file that reads (number and file). A game whose league file is damaged is left out and
// named in `problems`. Reads without locks: call it holding the maintenance lock, or take each
// game's lock before trusting what it says of that game.
struct NumberedLeagueGame {
  int number = 0;
  LeagueGame game;
};
std::vector<NumberedLeagueGame> ReadLeagueGames(FileSystem& files,
                                                std::vector<std::string>& problems);
// The game number of the league game `id` among `games`; 0 when this board has no such game.
int FindLeagueGame(const std::vector<NumberedLeagueGame>& games, const LeagueGameId& id);

// Takes the next serial for a league game this board (`self`) begins, and never gives it again:
// the file MARVOLEN.LGS says the next one, and is replaced with the one after it (durably)
// before the serial is returned, so a kill -9 right after loses a serial and never repeats one.
// A missing file starts at one more than the highest serial of `self` among the games'
// league files (1 when none); a damaged one is kDamagedFile and no serial is given. Takes the
// index lock (byte 0) for the read and the write (70 while another node holds it).
Result<std::uint32_t> TakeLeagueSerial(FileSystem& files, const FtnAddress& self);

// The game's play state digest: SHA-256, in lower-case hex, of the 10 bytes at offset 51 (Turn,
// both piece counts, GameOver, MoveCount) and the 128 bytes of Squares at offset 234 of the packed
// record; the same on both boards whatever the names, messages and times. It was the whole
// `digest` of an older board's turn and give-up packets.
std::string PlayStateDigest(const GameRecord& game);

// A message slot as a league game's record holds it on both boards and its packets carry it: the
// slot's text fit for a packet (PacketText), "**" when nothing is left.
std::string LeagueSlotText(std::string_view slot);

// The `digest` of a turn or give-up packet: SHA-256, in lower-case hex, of the same 138 bytes of
// play state followed by both message slots, Player1Message then Player2Message, each as
// LeagueSlotText and an LF. Both boards' records, equal in all but the names' board labels and
// the times, have one digest.
std::string RecordDigest(const GameRecord& game);

// Whether `digest` is the record's: its RecordDigest, or (an older board's packet) its
// PlayStateDigest.
bool DigestIsRecords(const GameRecord& game, std::string_view digest);

// A turn's path as a packet carries it: the squares joined by "-" for a step ("F2-E3") and by
// "x" for a chain of jumps ("F2xD4xB6"), each square its row letter and column digit. And back:
// nullopt for anything that is not 2 to 13 squares of the board joined so (a "-" only in a path
// of two squares one diagonal apart, "x" only between squares two apart).
std::string LeaguePathText(const std::vector<Square>& path);
std::optional<std::vector<Square>> ParseLeaguePath(std::string_view text);

// The board-wide list of the league games this board has deleted (kLeagueEndedFileName, one game
// id a line, CR LF), written by the daily run as it deletes them, so that a late packet about one
// (a duplicate, a move that crossed the end) is dropped by the toss instead of waiting for good.
Status NoteEndedLeagueGame(FileSystem& files, const LeagueGameId& id);
// The ids listed; lines that are not an id are passed over. No file: none.
std::vector<LeagueGameId> ReadEndedLeagueGames(FileSystem& files);

// The serial file's text: "next-serial: 18" CR LF, and its reading (pure).
std::string FormatLeagueSerial(std::uint32_t next);
std::optional<std::uint32_t> ParseLeagueSerial(std::string_view text);

}  // namespace marvolen
