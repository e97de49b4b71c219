#pragma once
// The fuzz targets: each takes one input (at most kFuzzInputLimit bytes are looked at), runs it
// through a reader of untrusted bytes and checks an oracle. A target returns "" when the oracle
// holds and a description of the breach otherwise; the libFuzzer programs abort on a breach and
// the ordinary tests (tests/stress/fuzz_regressions_test.cpp) expect "" for every kept input.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <deque>
#include <limits>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/config_reader.h"
#include "common/door_config.h"
#include "common/extension_settings.h"
#include "common/line_split.h"
#include "game/computer_seat.h"
#include "game/game_history.h"
#include "game/game_index.h"
#include "game/game_record.h"
#include "interbbs/league_file.h"
#include "interbbs/league_results.h"
#include "interbbs/packet.h"
#include "maint/console_check.h"
#include "maint/console_list.h"
#include "maint/console_show.h"
#include "platform/doorkit/drop_file.h"
#include "platform/doorkit/key_decoder.h"
#include "platform/doorkit/key_input.h"
#include "platform/doorkit/output_writer.h"
#include "platform/doorkit/telnet.h"
#include "play/move_list.h"
#include "play/move_rules.h"
#include "publish/bulletin_text.h"
#include "publish/league_table.h"
#include "publish/ratings_table.h"
#include "publish/scoreboard.h"
#include "session/door_context.h"
#include "session/words_choice.h"
#include "tests/support/session_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/unit/doorkit/terminal_grid.h"

namespace marvolen::fuzz {

inline constexpr std::size_t kFuzzInputLimit = 4096;

inline bool IsControl(unsigned char c) { return c < 32 || c == 127 || c == 255; }

inline bool HasControl(std::string_view text) {
  for (char c : text) {
    if (IsControl(static_cast<unsigned char>(c))) return true;
  }
  return false;
}

// Game record: a record that unpacks packs to 362 bytes, and from then on pack and unpack are
// each other's inverse (the first pack may differ from the input: an empty name is stored as
// "**" and padding becomes spaces).
inline std::string FuzzGameRecord(std::string_view input) {
  Result<GameRecord> first = UnpackGameRecord(input);
  if (!first) return "";
  std::string packed = PackGameRecord(*first);
  if (packed.size() != kGameRecordSize) return "a packed record is not 362 bytes";
  Result<GameRecord> second = UnpackGameRecord(packed);
  if (!second) return "a packed record does not unpack";
  if (PackGameRecord(*second) != packed) return "the record changed through unpack and pack";
  if (second->board != first->board || second->Turn != first->Turn ||
      second->MoveCount != first->MoveCount) {
    return "the board or the counts changed through pack and unpack";
  }
  return "";
}

// Index: every 59-byte entry (and a short last one) unpacks, packs to 59 bytes and unpacks the
// same again.
inline std::string FuzzIndex(std::string_view input) {
  for (std::size_t at = 0; at < input.size(); at += kIndexEntrySize) {
    IndexEntry first = UnpackIndexEntry(input.substr(at, kIndexEntrySize));
    std::string packed = PackIndexEntry(first);
    if (packed.size() != kIndexEntrySize) return "a packed entry is not 59 bytes";
    IndexEntry second = UnpackIndexEntry(packed);
    if (!(PackIndexEntry(second) == packed)) return "an entry changed through pack and unpack";
    if (second.PlayerOne != first.PlayerOne || second.NextCode != first.NextCode) {
      return "an entry's texts changed through pack and unpack";
    }
  }
  return "";
}

// Configuration: a whole read never fails but with 62; no value holds a line end; MaxGames stays
// within 0-100; at most 25 chat lines.
inline std::string FuzzConfiguration(std::string_view input) {
  ConfigReader reader{std::string(input)};
  DoorConfig config;
  Status library = ReadLibraryEntries(reader, config);
  if (!library)
    return library.number() == 62 ? "" : "entries 1-5: error " + std::to_string(library.number());
  Status door = ReadDoorEntries(reader, config);
  // A configuration ending early (62) and a sixth line that is no whole number (13) are the
  // reader's own answers; any other error is a fault.
  if (!door && door.number() != 62 && door.number() != kMaxGamesNotNumber) {
    return "entries 6 on: error " + std::to_string(door.number());
  }
  for (const std::string* line :
       {&config.LibSetting1, &config.BbsName, &config.SysopFirstName, &config.SysopLastName,
        &config.LibSetting5, &config.AsciiBulletin, &config.AnsiBulletin}) {
    if (line->find_first_of("\r\n") != std::string::npos) return "a value holds a line end";
  }
  if (door && config.MaxGames > 100) return "MaxGames above 100";
  if (config.ChatLines.size() > 25) return "more than 25 chat lines";
  // A quoted chat line runs to the next double quote, line ends and all, as the file's format
  // has it; the output writer drops control bytes, so they never reach the caller.
  return "";
}

// Drop files: the first byte picks the format; names never hold a control byte, the time left
// is -1 or more, the node 1 or more, a caller is named.
inline std::string FuzzDropFile(std::string_view input) {
  static constexpr const char* kNames[] = {"DOOR32.SYS", "DOOR.SYS",   "DORINFO1.DEF",
                                           "CHAIN.TXT",  "BBSDEV.DRP", "drop.txt"};
  if (input.empty()) return "";
  const char* name = kNames[static_cast<unsigned char>(input[0]) % 6];
  Result<DropFileData> data = ParseDropFile(name, input.substr(1));
  if (!data) return "";
  if (HasControl(data->first_name) || HasControl(data->last_name)) {
    return std::string(name) + ": a name holds a control byte";
  }
  if (data->first_name.empty() && data->last_name.empty()) return "no caller named, yet accepted";
  if (data->minutes_left < -1) return "negative time left";
  if (data->node < 1) return "node below 1";
  return "";
}

// Telnet and keys: the telnet layer gives the same data however the input is split, never
// passes an IAC command through, reads the input after an overlong subnegotiation as it would
// from the start, and the key decoder (CP437 and UTF-8) makes no control key.
inline std::string FuzzTelnetKeys(std::string_view input) {
  if (input.empty()) return "";
  std::size_t split = static_cast<unsigned char>(input[0]) % input.size();
  std::string_view bytes = input.substr(1);
  std::string whole, parts;
  TelnetParser one, two;
  one.Feed(bytes, whole);
  two.Feed(bytes.substr(0, std::min(split, bytes.size())), parts);
  two.Feed(bytes.substr(std::min(split, bytes.size())), parts);
  if (whole != parts) return "the telnet data depends on how the bytes were split";
  if (whole.size() > bytes.size()) return "the telnet layer made bytes up";
  // After a subnegotiation that runs on to the cap, the same input is read as from the start.
  TelnetParser after;
  std::string swallowed, rest;
  after.Feed("\xFF\xFA" + std::string(TelnetParser::kMaxSubnegotiation, 'x'), swallowed);
  after.Feed(bytes, rest);
  if (!swallowed.empty()) return "an open subnegotiation let bytes through";
  if (rest != whole) return "input after an overlong subnegotiation is not read";
  // And so it is after one that stayed open past its time.
  TelnetParser late;
  std::string held, later;
  late.Feed("\xFF\xFA\x1F", held, 0.0);
  late.Feed(bytes, later, TelnetParser::kSubnegotiationSeconds);
  if (!held.empty() || later != whole) return "input after a timed-out subnegotiation is not read";
  for (bool utf8 : {false, true}) {
    KeyDecoder decoder(utf8);
    for (char c : whole) {
      DecodeResult result = decoder.Feed(static_cast<unsigned char>(c));
      if (result.outcome == Decoded::kKey && result.key.kind == KeyKind::kChar &&
          IsControl(result.key.ch)) {
        return "a control byte became a character key";
      }
    }
    decoder.Timeout();
    if (decoder.Pending()) return "a timeout left the decoder waiting";
    // The door library's own reading: in CP437 mode typed UTF-8 is joined first.
    KeyInput key_input(utf8);
    std::deque<Key> keys;
    key_input.Feed(whole, keys);
    key_input.Timeout(keys);
    if (key_input.Pending()) return "a timeout left the key input waiting";
    for (const Key& key : keys) {
      if (key.kind == KeyKind::kChar && IsControl(key.ch)) {
        return "a control byte became a character key of the key input";
      }
    }
  }
  return "";
}

// The input filter: the line a caller types, assembled from keys as the door library's line
// input does, and the log and bulletin filters, never hold a control byte.
inline std::string FuzzInputFilter(std::string_view input) {
  std::string data;
  TelnetParser telnet;
  telnet.Feed(input, data);
  KeyDecoder decoder;
  std::string reply;
  for (char c : data) {
    DecodeResult result = decoder.Feed(static_cast<unsigned char>(c));
    if (result.outcome != Decoded::kKey) continue;
    if (result.key.kind == KeyKind::kChar) reply.push_back(static_cast<char>(result.key.ch));
    if (result.key.kind == KeyKind::kBackspace && !reply.empty()) reply.pop_back();
    if (result.key.kind == KeyKind::kEnter) {
      if (HasControl(reply)) return "a typed line holds a control byte";
      reply.clear();
    }
  }
  if (HasControl(reply)) return "a typed line holds a control byte";
  std::string log = PrintableText(input);
  if (HasControl(log) || log.size() != input.size()) return "the log filter let a control through";
  std::string shown = PrintableText(input);
  if (HasControl(shown)) return "the bulletin filter let a control through";
  return "";
}

inline bool BoardSound(const GameRecord& game) {
  int white = 0, blue = 0;
  for (int c = 0; c < 8; ++c) {
    for (int r = 0; r < 8; ++r) {
      int16_t v = game.board.at(c, r);
      if (v < -2 || v > 2) return false;
      if (v > 0) ++white;
      if (v < 0) ++blue;
    }
  }
  return white == game.Player1Pieces && blue == game.Player2Pieces;
}

// Move entry: every pair of characters names a square on the board or none; a move dialogue fed
// the input's lines (first the entry, then the replies to its questions) leaves a sound board
// whose pieces match the counts, and a record that packs and unpacks.
inline std::string FuzzMoveEntry(std::string_view input) {
  for (std::size_t i = 0; i + 1 < input.size() && i < 64; i += 2) {
    auto square = ParseSquare(input[i], input[i + 1]);
    if (square && !Board::OnBoard(square->column, square->row)) return "a square off the board";
  }
  std::vector<std::string> lines;
  std::string line;
  for (char c : input.substr(input.empty() ? 0 : 1)) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line.push_back(c);
    }
  }
  lines.push_back(line);
  if (lines.size() > 40) lines.resize(40);
  testing::SessionFixture f;
  ResetGameRecord(f.context.game);
  SetInitialPosition(f.context.game);
  f.context.game.Player1Name = "JOHN DOE";
  f.context.game.Player2Name = "JANE ROE";
  f.context.CallerSide = input.empty() || (input[0] & 1) ? kPlayer1Side : kPlayer2Side;
  f.context.game.Turn = static_cast<int16_t>(f.context.CallerSide);
  for (std::size_t i = 1; i < lines.size(); ++i) f.door.Type(lines[i]);
  std::string reply = lines[0];
  for (char& c : reply) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  f.Run([&] { PlayMove(f.context, reply, [] {}); });
  if (!BoardSound(f.context.game)) return "the board and the piece counts disagree";
  if (!UnpackGameRecord(PackGameRecord(f.context.game)).ok()) return "the record does not unpack";
  return "";
}

// Game history (MARVOLEN.nnn.HIS): whatever the bytes, every turn read is one the door could have
// written (a side, a numbered turn, a path of dark squares on the board), it reads back the same
// from the line the door would write for it, the move list fits the screen, and playing the
// moves on a board and merging the text with itself stay within bounds.
inline std::string FuzzHistory(std::string_view input) {
  const std::string header = "MARVOLEN HISTORY ALPHA vs BRAVO";
  const std::string text = header + "\r\n" + std::string(input);
  const GameHistory history = ParseHistory(text, header, 32767);
  (void)ParseHistory(input, header, 32767);
  (void)HistoryContinuation(text, text);
  std::string written = header + "\r\n";
  GameRecord game;
  SetInitialPosition(game);
  for (const HistoryTurn& turn : history.turns) {
    if (turn.Number < 0 || turn.Number > 32767) return "a turn number out of range";
    if (turn.Side != 1 && turn.Side != 2) return "a side that is neither WHITE nor BLUE";
    if (turn.Kind == TurnKind::kMove) {
      if (turn.Path.size() < 2) return "a move of fewer than two squares";
      for (const Square& square : turn.Path) {
        if (!Board::OnBoard(square.column, square.row)) return "a square off the board";
        if ((square.column + square.row) % 2 != 0) return "a light square";
      }
      (void)ApplyHistoryMove(game.board, turn);
    }
    const std::string line = FormatHistoryTurn(turn);
    if (line.size() > kMaxHistoryLineLength) return "a turn longer than a line may be";
    written += line + "\r\n";
  }
  const GameHistory again = ParseHistory(written, header, 32767);
  if (again.turns != history.turns || again.BadLines != 0) {
    return "the turns do not read back the same from the lines written for them";
  }
  for (const std::string& line : MakeMoveList(history.turns).lines) {
    if (line.size() > kMoveListWidth) return "a move list line wider than the screen";
  }
  return "";
}

// Extensions file (MARVOLEN.INI): any bytes give at most eleven problem lines for the log, each
// printable and short.
inline std::string FuzzExtensions(std::string_view input) {
  std::vector<std::string> problems;
  (void)ReadExtensionSettings(input, problems);
  if (problems.size() > 11) return "more than eleven problem lines";
  for (const std::string& line : problems) {
    if (HasControl(line)) return "a control character in a problem line";
    if (line.size() > 200) return "a problem line of more than 200 characters";
  }
  return "";
}

// League packets (interbbs/packet.h): the reader takes only the one text the writer makes for a
// packet, so a packet it takes encodes back to the same bytes; none of its texts holds a control
// byte; and with the link's secret, a packet read whole is refused once any one byte changes.
inline constexpr const char* kFuzzLinkSecret = "fuzzing-link-secret";
inline InterBbsSettings FuzzLeagueBoard() {
  InterBbsSettings board;
  board.league = "DRAUGHTNET";
  board.address = FtnAddress{21, 1, 102};
  board.links = {{FtnAddress{21, 1, 101}, kFuzzLinkSecret},
                 {FtnAddress{21, 1, 100}, kFuzzLinkSecret}};
  board.hub = FtnAddress{21, 1, 100};
  return board;
}

inline std::string FuzzInterBbsPacket(std::string_view input) {
  const PacketReading form = ParsePacket(input);
  if (form.refusal == PacketRefusal::kNone) {
    const Packet& packet = form.packet;
    for (const std::string* text : {&packet.league, &packet.player, &packet.board, &packet.path,
                                    &packet.opponent, &packet.opponent_board}) {
      if (HasControl(*text)) return "a packet's text holds a control byte";
    }
    if (packet.message && HasControl(*packet.message)) return "a message holds a control byte";
    const PacketEncoding again = EncodePacket(packet, kFuzzLinkSecret);
    if (again.refusal != PacketRefusal::kNone) return "a packet read does not encode";
    const auto unsigned_part = [](std::string_view bytes) {
      return bytes.substr(0, bytes.rfind("sig: "));
    };
    if (unsigned_part(again.bytes) != unsigned_part(input)) {
      return "a packet read encodes to other bytes";
    }
  }
  const InterBbsSettings board = FuzzLeagueBoard();
  const PacketReading read = ReadPacket(input, board);
  if (read.refusal == PacketRefusal::kNone) {
    if (form.refusal != PacketRefusal::kNone) return "read whole, yet refused for its form";
    std::string changed(input);
    const std::size_t at = input.size() / 2;
    changed[at] = static_cast<char>(changed[at] ^ 0x01);
    if (ReadPacket(changed, board).refusal == PacketRefusal::kNone) {
      return "a packet with a changed byte is still taken";
    }
  }
  return "";
}

// League file: a file that reads formats back to its own bytes (one text per state), holds no
// control byte in a name, and passes the writer's own check; the serial file likewise.
inline std::string FuzzLeagueFile(std::string_view input) {
  if (const std::optional<LeagueGame> game = ParseLeagueGame(input)) {
    if (FormatLeagueGame(*game) != input) return "a league file read formats to other bytes";
    if (!LeagueGameProblem(*game).empty()) return "a league file read fails the writer's check";
    for (const std::string* text :
         {&game->player1, &game->remote_player, &game->remote_board, &game->lost_player}) {
      if (HasControl(*text)) return "a league file's name holds a control byte";
    }
  }
  if (const std::optional<std::uint32_t> next = ParseLeagueSerial(input)) {
    if (FormatLeagueSerial(*next) != input) return "a serial file read formats to other bytes";
  }
  return "";
}

// The league's results file: every result read formats back to a line that reads as the same
// result, holds no control byte, and is its game id's only one; and the league table replayed
// from them is the same whatever order a board received them in (here: read backwards), byte
// for byte in both bulletins' sections and the page's.
inline std::string FuzzLeagueResults(std::string_view input) {
  const LeagueResults read = ReadLeagueResults(input);
  std::set<LeagueGameId> ids;
  for (const LeagueResult& result : read.results) {
    if (ParseLeagueResultLine(FormatLeagueResultLine(result)) != result) {
      return "a result read formats to a line that reads otherwise";
    }
    for (const std::string* text :
         {&result.player, &result.board, &result.opponent, &result.opponent_board}) {
      if (HasControl(*text)) return "a result's name holds a control byte";
    }
    if (!ids.insert(result.game).second) return "a game id read twice";
  }
  const std::vector<LeagueResult> backwards(read.results.rbegin(), read.results.rend());
  const LeagueTable table{"DRAUGHTNET", LeagueTableRows(LeagueRatings(read.results))};
  const LeagueTable other{"DRAUGHTNET", LeagueTableRows(LeagueRatings(backwards))};
  for (bool ansi : {false, true}) {
    if (LeagueTableText(table, ansi) != LeagueTableText(other, ansi)) {
      return "the league table depends on the results' order";
    }
  }
  if (LeagueTableHtml(table) != LeagueTableHtml(other)) {
    return "the page's league table depends on the results' order";
  }
  return "";
}

// Screens drawn again: the input is a list of the door's steps (texts and blank runs in colours,
// line ends, clears, carriage returns, prompts' erases, backspaces, the sysop's texts with any
// sequence, a take of the buffer) on a screen of 4 to 35 lines, the BBS's own colours in force or
// not before the first clear. A writer that sends a redraw as the
// difference of its grids (the terminal's and the one the door drew) and one that draws every
// screen in full leave the same cells as a caller sees them (a blank by its background), colours
// and cursor on a small xterm-like terminal after every take.
inline std::string FuzzRedraw(std::string_view input) {
  if (input.empty()) return "";
  const int rows = 4 + static_cast<unsigned char>(input[0]) % 32;
  OutputWriter redraw(true, false);
  redraw.set_rows(rows);
  redraw.set_redraw_changes(true);
  OutputWriter full(true, false);
  full.set_rows(rows);
  // The BBS left its own colours in force: the first clear fills the screen with them.
  const testing::TerminalGrid::Attribute bbs{
      false, 3, (static_cast<unsigned char>(input[0]) & 0x20) != 0 ? 4 : 0};
  testing::TerminalGrid with(80, rows, bbs);
  testing::TerminalGrid without(80, rows, bbs);
  auto both = [&](auto&& step) {
    step(redraw);
    step(full);
  };
  auto compare = [&]() {
    with.Feed(redraw.Take());
    without.Feed(full.Take());
    return with.Matches(without);
  };
  for (std::size_t at = 1; at < input.size();) {
    const auto op = static_cast<unsigned char>(input[at++]);
    const int fg = 1 + (op >> 3) % 7;
    const int bg = (op >> 6) % 4 == 3 ? 0 : (op >> 6) % 4;
    std::size_t length = at < input.size() ? 1 + static_cast<unsigned char>(input[at]) % 24 : 0;
    switch (op % 8) {
      case 0:
      case 7: {
        if (length == 0) break;
        std::string_view text = input.substr(at + 1, length);
        at += 1 + text.size();
        std::string blanks(length * 3, ' ');
        both([&](OutputWriter& w) { w.Text(op % 8 == 0 ? text : blanks, fg, bg); });
        break;
      }
      case 1: both([](OutputWriter& w) { w.LineEnd(); }); break;
      case 2: both([](OutputWriter& w) { w.Clear(); }); break;
      case 3:
        if ((op >> 6) == 2) {  // a prompt's erase, over the next byte's length in columns
          both([&](OutputWriter& w) { w.EraseLine(length, fg); });
        } else {
          both([](OutputWriter& w) { w.CarriageReturn(); });
        }
        break;
      case 4: both([](OutputWriter& w) { w.Backspace(); }); break;
      case 5: {
        if (length == 0) break;
        std::string_view text = input.substr(at + 1, length);
        at += 1 + text.size();
        both([&](OutputWriter& w) { w.TextWithSequences(text, fg, bg); });
        break;
      }
      case 6:
        if (!compare()) return "a redraw left another picture than the full redraw";
        break;
    }
  }
  if (!compare()) return "a redraw left another picture than the full redraw";
  return "";
}

// Ratings ([ratings] keep): any scoreboard replays into a table whose every figure is a number
// (a deviation above 0 and never past a new player's 350), ranked by rating, each player's games
// his wins, draws and losses, two seats a game; and its texts (mvkill --ratings' lines, the
// bulletins' section, the page's) hold no byte of the file's own that a terminal or a page would
// take for a control.
inline std::string FuzzRatings(std::string_view input) {
  // One folder for every input of a run: making one an input would be most of the work.
  static const testing::TempDir dir;
  dir.Write(kScoreboardFileName, std::string(input));
  std::unique_ptr<FileSystem> files = MakePosixFileSystem(dir.path());
  Result<RatingTable> table = ReadScoreboardRatings(*files);
  if (!table) return "a scoreboard that is there could not be read";
  Result<LatestResults> results = ReadLatestResults(*files, 0);
  if (!results) return "a scoreboard that is there could not be listed";
  int64_t seats = 0;
  double above = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < table->players.size(); ++i) {
    const PlayerRating& player = table->players[i];
    const Glicko2Rating& rating = player.rating;
    if (player.rank != static_cast<int>(i) + 1) return "the ranks are not 1, 2, 3, ...";
    if (!std::isfinite(rating.rating) || !std::isfinite(rating.volatility) ||
        !(rating.deviation > 0 && rating.deviation <= kNewPlayerDeviation) ||
        !(rating.volatility > 0)) {
      return "a rating that is no number, or a deviation or volatility out of bounds";
    }
    if (rating.rating > above) return "the table is not in the order of the ratings";
    above = rating.rating;
    if (player.games < 1 || player.games != player.wins + player.draws + player.losses) {
      return "a player's games are not his wins, draws and losses";
    }
    seats += player.games;
  }
  if (seats % 2 != 0 || seats / 2 > results->total) {
    return "the rated games are not two seats each of the scoreboard's results";
  }
  const std::string tab = RatingsTabText(*table);
  if (std::count(tab.begin(), tab.end(), '\n') !=
          static_cast<std::ptrdiff_t>(table->players.size()) ||
      std::count(tab.begin(), tab.end(), '\t') !=
          static_cast<std::ptrdiff_t>(8 * table->players.size())) {
    return "mvkill --ratings' lines are not one a player, nine fields each";
  }
  std::string bulletin = RatingsBulletinSection(*table, false);
  for (std::size_t at = 0; at < bulletin.size(); ++at) {
    const auto c = static_cast<unsigned char>(bulletin[at]);
    if (c == '\r' && at + 1 < bulletin.size() && bulletin[at + 1] == '\n') {
      ++at;
      continue;
    }
    if (IsControl(c)) return "a control byte in the bulletins' section";
  }
  const std::string page = RatingsPageSection(*table);
  if (page.find("<script") != std::string::npos || page.find("href") != std::string::npos ||
      std::count(page.begin(), page.end(), '<') != std::count(page.begin(), page.end(), '>')) {
    return "the page's section holds markup of the file's own";
  }
  return "";
}

// MARVOLEN.ACC ([access] words): whatever its bytes, it names each caller once, every name a
// stored name (1 to 25 bytes, no control byte, no blank at either end), and the file written for
// those names reads back as the same names.
inline std::string FuzzWordsCallers(std::string_view input) {
  const std::vector<std::string> names = ParseWordsCallers(input);
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    if (name.empty() || name.size() > 25) return "a name that is empty or longer than a field";
    if (HasControl(name)) return "a name with a control byte";
    if (name.front() == ' ' || name.back() == ' ') return "a name with a blank at an end";
    if (std::find(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(i), name) !=
        names.begin() + static_cast<std::ptrdiff_t>(i)) {
      return "a name twice";
    }
  }
  if (ParseWordsCallers(FormatWordsCallers(names)) != names) {
    return "the file written for the names does not read back as them";
  }
  return "";
}

// Whether `text`, mvkill's output for the sysop's terminal, holds anything but line ends, printable
// ASCII and whole UTF-8 characters that are no controls (C0, DEL, C1).
inline bool TerminalSafe(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
      if ((lead < 32 && lead != '\n') || lead == 127) return false;
      ++at;
      continue;
    }
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (lead < 0xC2 || lead > 0xF4 || at + length > text.size()) return false;
    char32_t point = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[at + k]);
      if ((next & 0xC0) != 0x80) return false;
      point = (point << 6) | (next & 0x3F);
    }
    if (point <= 0x9F) return false;
    at += length;
  }
  return true;
}

// mvkill --list, --show and --check on a hostile game: the input, cut at each "\n--\n", is game
// 1's record, then its history, ending, league and computer seat files and the index. Whatever
// the bytes, the commands end, and nothing they write to the sysop's terminal is a control.
inline std::string FuzzConsole(std::string_view input) {
  testing::TempDir dir;
  const char* names[] = {"MARVOLEN.001",     "MARVOLEN.001.HIS", "MARVOLEN.001.END",
                         "MARVOLEN.001.LGE", "MARVOLEN.001.CMP", "MARVOLEN.NDX"};
  std::size_t at = 0;
  for (const char* name : names) {
    if (at > input.size()) break;
    const std::size_t cut = std::min(input.find("\n--\n", at), input.size());
    dir.Write(name, std::string(input.substr(at, cut - at)));
    at = cut + 4;
  }
  std::unique_ptr<FileSystem> files = MakePosixFileSystem(dir.path());
  VirtualClock clock(DateTime{Date{12, 20, 2026}, TimeOfDay{4, 30, 0}});
  ConsoleLook look(*files, clock);
  Result<GameFiles> game = ReadGameFiles(look, 1);
  if (!game) return "a game file that is there could not be read";
  auto table = std::make_unique<GameTable>();
  (void)ReadIndexForLook(look, *table);
  ExtensionSettings settings;
  settings.rules.days_per_move = 7;
  const std::string line = ListLine(*game, *table, settings, Date{12, 20, 2026}, false);
  if (!TerminalSafe(line) || line.find('\n') != std::string::npos) {
    return "a --list line with a control byte";
  }
  if (!TerminalSafe(ShowText(*game, false))) return "--show wrote a control byte";
  std::ostringstream check;
  (void)ReportFindings(CheckFolder(look), check);
  if (!TerminalSafe(check.str())) return "--check wrote a control byte";
  if (clock.elapsed() != 0) return "a folder nobody holds was waited for";
  return "";
}

// A computer's seat file, for a game whose second seat has the name its first line gives: a seat
// read is a level of 1 to 4 that its writer's text reads back as the same seat, and its label
// keeps to the width it is cut to and always shows the level.
inline std::string FuzzComputerSeat(std::string_view input) {
  std::size_t pos = 0;
  const std::string_view header = NextLine(input, pos);
  constexpr std::string_view kHeader = "MARVOLEN COMPUTER ";
  const std::string seat_name(header.substr(std::min(header.size(), kHeader.size())));
  const SeatNames names{"ALICE", seat_name};
  const std::optional<ComputerSeat> seat = ParseComputerSeat(input, names);
  if (!seat) return "";
  if (seat->level < 1 || seat->level > 4) return "a seat read has a level outside 1-4";
  if (ParseComputerSeat(ComputerSeatText(*seat), names) != seat) {
    return "a seat read does not read back from its own text";
  }
  const std::string label = ComputerLabel(*seat, 25);
  if (label.size() > 25) return "a label is wider than it was cut to";
  if (!label.ends_with(" (level " + std::to_string(seat->level) + ")")) {
    return "a label does not show the level";
  }
  return "";
}

struct FuzzTarget {
  const char* name;
  std::string (*run)(std::string_view);
};

inline const std::vector<FuzzTarget>& FuzzTargets() {
  static const std::vector<FuzzTarget> targets = {
      {"game_record", FuzzGameRecord},
      {"index", FuzzIndex},
      {"configuration", FuzzConfiguration},
      {"drop_file", FuzzDropFile},
      {"telnet_keys", FuzzTelnetKeys},
      {"move_entry", FuzzMoveEntry},
      {"input_filter", FuzzInputFilter},
      {"history", FuzzHistory},
      {"extensions", FuzzExtensions},
      {"interbbs_packet", FuzzInterBbsPacket},
      {"league_file", FuzzLeagueFile},
      {"redraw", FuzzRedraw},
      {"ratings", FuzzRatings},
      {"words_callers", FuzzWordsCallers},
      {"console", FuzzConsole},
      {"league_results", FuzzLeagueResults},
      {"computer_seat", FuzzComputerSeat},
  };
  return targets;
}

// Runs target `name` on `input`, cut to the length limit.
inline std::string RunFuzzTarget(const FuzzTarget& target, std::string_view input) {
  return target.run(input.substr(0, std::min(input.size(), kFuzzInputLimit)));
}

}  // namespace marvolen::fuzz
