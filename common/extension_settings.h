#pragma once
// ExtensionSettings: MARVOLEN.INI, the optional extensions file of the game directory, read by
// both programs at start-up. Every extension is off until a setting here turns it on: without the
// file, or with a setting absent, both programs behave exactly as the classic door.
//
// One section per extension, one struct per section, one reader per struct:
//   [history]   HistorySettings    ReadHistorySetting
//   [web]       WebSettings        ReadWebSetting
//   [rules]     RulesSettings      ReadRulesSetting
//   [computer]  ComputerSettings   ReadComputerSetting
//   [interbbs]  InterBbsSettings   ReadInterBbsSetting
//   [files]     FilesSettings      ReadFilesSetting
//   [ratings]   RatingsSettings    ReadRatingsSetting
//   [access]    AccessSettings     ReadAccessSetting
// To add a setting: a field with its default (the classic behaviour) in the section's struct, a
// branch for its name in the section's reader, a commented line in samples/MARVOLEN.INI and a row
// in the README's table. A new section also gets a row in the table of sections of
// extension_settings.cpp. The README's "Extensions (MARVOLEN.INI)" section lists every setting.
//
// Each program reads the file once at start-up and hands the settings down: the door's commands
// find them in DoorContext::extensions, the maintenance steps in MaintenanceRun::extensions.
//
// An unknown section or name, a bad value, a line that is not a setting: one problem line each for
// MARVOLEN.LOG (the program writes them once, at start-up), and the setting is ignored.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_names.h"
#include "common/ftn_address.h"
#include "common/result.h"

namespace marvolen {

// [history]: every move kept, the moves in View, a PDN archive of finished games.
struct HistorySettings {
  bool keep = false;    // keep = yes: each saved turn is appended to MARVOLEN.nnn.HIS
  std::string archive;  // archive = PATH: mvkill appends each finished game it deletes, as PDN
  friend bool operator==(const HistorySettings&, const HistorySettings&) = default;
};

// [web]: the HTML bulletin.
inline constexpr int kMaxWebRefreshSeconds = 86400;  // a day
struct WebSettings {
  std::string html_bulletin;  // html_bulletin = PATH: the page Q and mvkill write; empty: none
  int refresh = 0;            // refresh = SECONDS: the page asks browsers to reload it; 0: never
  friend bool operator==(const WebSettings&, const WebSettings&) = default;
};

// [rules]: draws, deadlines, and how a game ends.
struct RulesSettings {
  bool draw_offers = false;  // draw_offers = yes: a player may offer a draw on his turn (D)
  int days_per_move = 0;     // days_per_move = 1-44: mvkill gives an overdue game to the other side
  // no_move_loses = yes: in a stored game a side left with no legal move (no piece, or every
  // piece blocked) has lost, as if its last piece were taken
  bool no_move_loses = false;
  // keep_move_on_hangup = yes: a stored game's visit that changed the game and ends without the
  // caller leaving it (a hang-up, the time or idle limit, the BBS closing the line) is saved as
  // leaving with Enter would save it
  bool keep_move_on_hangup = false;
  // A finished game may have ended by a draw or on time, which only its ending file tells.
  bool EndingsMayTell() const { return draw_offers || days_per_move > 0; }
  friend bool operator==(const RulesSettings&, const RulesSettings&) = default;
};

// [computer]: the live game's opponent, and an opponent in stored games.
inline constexpr std::size_t kMaxComputerNameLength = 25;  // a name field of the game record
inline constexpr const char* kDefaultComputerName = "THE COMPUTER";
struct ComputerSettings {
  int level = 1;              // level = 1-4: 1 the classic one-move choice, 4 the strongest
  bool answer_pages = false;  // answer_pages = always: every page is answered; random: the draw
  // stored_games = yes: B offers a game against the computer at `level`, in play at once
  bool stored_games = false;
  // name = TEXT: the computer's seat name in a stored game, 1-25 printable characters, not "**"
  std::string name = kDefaultComputerName;
  friend bool operator==(const ComputerSettings&, const ComputerSettings&) = default;
};

// [interbbs]: games between boards of a league, carried by binkd (docs/interbbs.md).
inline constexpr std::size_t kMinLinkSecretLength = 16;
inline constexpr std::size_t kMaxLinkSecretLength = 64;
// A board this one exchanges packets with directly, and the secret that signs them. The secret
// is never logged nor shown.
struct InterBbsLink {
  FtnAddress address;
  std::string secret;
  friend bool operator==(const InterBbsLink&, const InterBbsLink&) = default;
};
struct InterBbsSettings {
  std::string league;                 // league = NAME: letters, digits, - and _, at most 20
  std::optional<FtnAddress> address;  // address = zone:net/node: this board in the league
  std::vector<InterBbsLink> links;    // link = zone:net/node SECRET, once per link
  std::optional<FtnAddress> hub;      // hub = zone:net/node: where packets for other boards go
  // relay = yes|no: whether the toss passes packets on between this board's links. Unset, a
  // board with no hub and more than one link is taken for the league's hub; a board in a league
  // whose boards all link to each other says no.
  std::optional<bool> relay;
  std::string outbound;  // outbound = PATH: holds one filebox per link (zone.net.node)
  std::string inbound;   // inbound = PATH: binkd's secure inbound for the links
  // League play is on with a league, an address and at least one link; otherwise nothing
  // changes.
  bool LeaguePlayOn() const { return !league.empty() && address.has_value() && !links.empty(); }
  const InterBbsLink* FindLink(const FtnAddress& link_address) const;
  bool PassesPacketsOn() const { return relay.value_or(!hub.has_value() && links.size() > 1); }
  friend bool operator==(const InterBbsSettings&, const InterBbsSettings&) = default;
};
// What is wrong in a whole [interbbs] section, once every line is read (a hub that is not a
// link, a link to this board itself, league play half set up): one printable line each, for the
// log; none when the section is absent or sound. Never holds a secret.
std::vector<std::string> InterBbsProblems(const InterBbsSettings& interbbs);

// [files]: how the programs treat the game folder's files.
struct FilesSettings {
  // links = yes: MARVOLEN.LOG and MARVOLEN.SCR may be symbolic links (kept on another disk);
  // game files, the index and the lock file are never followed through one.
  bool links = false;
  friend bool operator==(const FilesSettings&, const FilesSettings&) = default;
};

// [ratings]: every player's Glicko-2 rating, replayed from the scoreboard.
struct RatingsSettings {
  // keep = yes: Y shows the caller's rating and place, the Hall of Fame bulletins and the web page
  // a table of the best rated players
  bool keep = false;
  friend bool operator==(const RatingsSettings&, const RatingsSettings&) = default;
};

// [access]: the door for callers who read the screen with speech or a braille line.
struct AccessSettings {
  // words = yes: the menu offers "[A]ccessible board On/Off", and a caller who turns it on (kept
  // for his next calls in MARVOLEN.ACC) gets every board as sentences, without colour or art
  bool words = false;
  friend bool operator==(const AccessSettings&, const AccessSettings&) = default;
};

struct ExtensionSettings {
  HistorySettings history;
  WebSettings web;
  RulesSettings rules;
  ComputerSettings computer;
  InterBbsSettings interbbs;
  FilesSettings files;
  RatingsSettings ratings;
  AccessSettings access;
  friend bool operator==(const ExtensionSettings&, const ExtensionSettings&) = default;
};

// What a section's reader made of one `name = value` (the name already in lower case).
enum class SettingVerdict {
  kTaken,        // the field is set
  kUnknownName,  // the section has no such setting
  kBadValue,     // known name, value refused: the field keeps what it had
};
struct SettingOutcome {
  SettingVerdict verdict = SettingVerdict::kTaken;
  std::string expected;     // with kBadValue: what the value should be, e.g. "yes or no"
  bool repeatable = false;  // with kTaken: one more of a list (a link), not "set again"
  bool secret = false;      // the value may hold a secret: a problem line never shows it
};

SettingOutcome ReadHistorySetting(HistorySettings& history, std::string_view name,
                                  std::string_view value);
SettingOutcome ReadWebSetting(WebSettings& web, std::string_view name, std::string_view value);
SettingOutcome ReadRulesSetting(RulesSettings& rules, std::string_view name,
                                std::string_view value);
SettingOutcome ReadComputerSetting(ComputerSettings& computer, std::string_view name,
                                   std::string_view value);
SettingOutcome ReadInterBbsSetting(InterBbsSettings& interbbs, std::string_view name,
                                   std::string_view value);
SettingOutcome ReadFilesSetting(FilesSettings& files, std::string_view name,
                                std::string_view value);
SettingOutcome ReadRatingsSetting(RatingsSettings& ratings, std::string_view name,
                                  std::string_view value);
SettingOutcome ReadAccessSetting(AccessSettings& access, std::string_view name,
                                 std::string_view value);

// Value forms for the readers. Each returns false, leaving `out` alone, for anything else.
// yes/no, also true/false, on/off, 1/0, in any case.
bool ParseYesNo(std::string_view value, bool& out);
// Decimal digits only, from `min` to `max`.
bool ParseWholeNumber(std::string_view value, int min, int max, int& out);
// SettingOutcome helpers for a reader's return.
SettingOutcome Taken();
SettingOutcome UnknownName();
SettingOutcome BadValue(std::string expected);
SettingOutcome TakenOneMore();                        // Taken, for a setting that may repeat
SettingOutcome BadSecretValue(std::string expected);  // BadValue, the value never shown

// The settings of a MARVOLEN.INI text. `problems` receives one printable line per problem, for
// the log ("MARVOLEN.INI line 4: unknown section [webb], its settings are ignored"), at most 10
// and then one line saying how many more there were. A value holding a control character (a
// NUL, an escape, any byte below 32 but a tab, or DEL) is ignored whatever its setting, and its
// line names the setting, never the value.
ExtensionSettings ReadExtensionSettings(std::string_view text, std::vector<std::string>& problems);

// The settings from what reading MARVOLEN.INI gave: a missing file (53) is the classic door with
// no problem; any other failure is one problem line and the classic door.
ExtensionSettings ExtensionSettingsFromFile(const Result<std::string>& read,
                                            std::vector<std::string>& problems);

}  // namespace marvolen
