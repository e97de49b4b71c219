#pragma once
// Boards of a league for tests: each a game folder with MARVOLEN.CFG, MARVOLEN.INI
// ([interbbs], [history] keep), an inbound and one binkd filebox per link. `Carry` does binkd's
// part (every packet of one board's box for another into that board's inbound), and the Door*
// functions write what a caller's visit writes on a league game (record, history, index entry,
// league file, the packet into the boxes), with the same library calls, so that the toss of the
// other board has real packets to apply.
#include <dirent.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/dates.h"
#include "common/game_file_name.h"
#include "game/game_history.h"
#include "game/game_index.h"
#include "game/game_record.h"
#include "game/move_verdict.h"
#include "interbbs/league_file.h"
#include "interbbs/outbound.h"
#include "interbbs/packet.h"
#include "platform/clock.h"
#include "publish/scoreboard.h"
#include "tests/support/config_text.h"
#include "tests/support/temp_dir.h"

namespace marvolen::testing {

inline const char* const kLeagueName = "DRAUGHTNET";
inline const char* const kDoorTime = "12-20-26 10:00:00";

// The secret two boards' link shares.
inline std::string LinkSecret(const FtnAddress& a, const FtnAddress& b) {
  const FtnAddress& low = a < b ? a : b;
  const FtnAddress& high = a < b ? b : a;
  return "secret-" + std::to_string(low.node) + "-and-" + std::to_string(high.node);
}

struct LeagueBoardDir {
  TempDir dir;
  InterBbsSettings settings;
  std::string bbs_name;

  LeagueBoardDir(FtnAddress self, std::string name, const std::vector<FtnAddress>& links,
                 std::optional<FtnAddress> hub = std::nullopt,
                 std::optional<bool> relay = std::nullopt)
      : bbs_name(std::move(name)) {
    settings.league = kLeagueName;
    settings.address = self;
    for (const FtnAddress& link : links) settings.links.push_back({link, LinkSecret(self, link)});
    settings.hub = hub;
    settings.relay = relay;
    settings.outbound = dir.File("out");
    settings.inbound = dir.File("in");
    std::filesystem::create_directories(settings.inbound);
    std::string ini =
        "[history]\r\nkeep = yes\r\n[interbbs]\r\nleague = " + std::string(kLeagueName) +
        "\r\naddress = " + FtnAddressText(self) + "\r\n";
    for (const InterBbsLink& link : settings.links) {
      std::filesystem::create_directories(LinkBoxDirectory(settings, link.address));
      ini += "link = " + FtnAddressText(link.address) + " " + link.secret + "\r\n";
    }
    if (hub) ini += "hub = " + FtnAddressText(*hub) + "\r\n";
    if (relay) ini += std::string("relay = ") + (*relay ? "yes" : "no") + "\r\n";
    ini += "outbound = " + settings.outbound + "\r\ninbound = " + settings.inbound + "\r\n";
    dir.Write("MARVOLEN.INI", ini);
    dir.Write("MARVOLEN.CFG", ConfigText{.bbs_name = bbs_name,
                                         .ascii_bulletin = "MVBULL.ASC",
                                         .ansi_bulletin = "MVBULL.ANS"}
                                  .Text());
  }
  const FtnAddress& self() const { return *settings.address; }
  std::unique_ptr<FileSystem> Files() const { return MakePosixFileSystem(dir.path()); }
  std::string Inbound(const std::string& name = "") const {
    return settings.inbound + (name.empty() ? "" : "/" + name);
  }
  std::string Box(const FtnAddress& link) const { return LinkBoxDirectory(settings, link); }
  OpenDirectory Opener() const {
    return [](const std::string& path) { return MakePosixFileSystem(path); };
  }
  GameRecord Record(int number) const {
    Result<GameRecord> record = UnpackGameRecord(dir.Read(GameFileName(number)));
    return record ? *record : GameRecord{};
  }
  LeagueGame League(int number) const {
    std::optional<LeagueGame> game = ParseLeagueGame(dir.Read(LeagueFileName(number)));
    return game ? *game : LeagueGame{};
  }
};

// binkd's part: every packet waiting in `from`'s filebox for `to` moved into `to`'s inbound (dot
// files, still being written, stay). Returns the names carried.
inline std::vector<std::string> Carry(const LeagueBoardDir& from, const LeagueBoardDir& to) {
  const std::string box = from.Box(to.self());
  std::vector<std::string> carried;
  for (const std::string& name : NamesIn(box)) {
    if (name[0] == '.') continue;
    std::filesystem::rename(box + "/" + name, to.Inbound(name));
    carried.push_back(name);
  }
  return carried;
}

// The first move the rules give `side` on `record`'s board: a jump (followed as far as it goes)
// when there is one, else a step. Empty when the side cannot move.
inline std::vector<Square> AnyMove(const GameRecord& record, PlayerSide side) {
  std::vector<Square> step;
  for (int c = 0; c < 8; ++c) {
    for (int r = 0; r < 8; ++r) {
      for (int dc : {-2, 2, -1, 1}) {
        for (int dr : {-1, 1}) {
          const int rows = dr * (dc < 0 ? -dc : dc);
          const Square from{c, r};
          const Square to{c + dc, r + rows};
          if (JudgeMove(record.board, side, from, to) != Refusal::kNone) continue;
          if (dc == 1 || dc == -1) {
            if (step.empty()) step = {from, to};
            continue;
          }
          std::vector<Square> path{from, to};
          GameRecord after = record;
          PlayJump(after, side, from, to);
          for (bool more = true; more && path.size() < 13;) {
            more = false;
            for (int nc : {-2, 2}) {
              for (int nr : {-2, 2}) {
                const Square next{path.back().column + nc, path.back().row + nr};
                if (!more &&
                    JudgeFurtherJump(after.board, side, path.back(), next) == Refusal::kNone) {
                  PlayJump(after, side, path.back(), next);
                  path.push_back(next);
                  more = true;
                }
              }
            }
          }
          return path;
        }
      }
    }
  }
  return step;
}

// The index entry of game `number` written from its record, as the door's save does.
inline void DoorEntry(const LeagueBoardDir& board, int number, const GameRecord& record,
                      const char* code) {
  std::unique_ptr<FileSystem> files = board.Files();
  GameTable table;
  (void)LoadGameIndex(*files, table);
  if (number == table.count + 1) table.count = number;
  IndexEntry& entry = table.entry(number);
  entry.PlayerOne = record.Player1Name;
  entry.PlayerTwo = record.Player2Name;
  entry.NextCode = code;
  entry.MoveText = record.MoveCount == 0 ? "0" : " " + std::to_string(record.MoveCount);
  (void)WriteIndexEntry(*files, table, number);
}

// The history line of the turn `side` just played on `record`, at the door's time (kDoorTime).
inline HistoryTurn DoorTurn(const GameRecord& record, PlayerSide side) {
  HistoryTurn turn;
  turn.Number = record.MoveCount;
  turn.Side = side;
  turn.Date = "12-20-2026";
  turn.Time = "10:00:00";
  return turn;
}

inline Packet DoorPacket(const LeagueBoardDir& board, LeagueGame& league, PacketOp op) {
  Packet packet;
  packet.league = kLeagueName;
  packet.origin = board.self();
  packet.game = league.id;
  packet.seq = league.TakeSeq();
  packet.op = op;
  return packet;
}

inline void DoorSend(const LeagueBoardDir& board, int number, LeagueGame& league,
                     const Packet& packet) {
  std::unique_ptr<FileSystem> files = board.Files();
  (void)SendPacket(board.settings, packet, std::nullopt, board.Opener());
  if (std::unique_ptr<FileSystem> sent = OpenSentFolder(*files, board.Opener())) {
    (void)KeepSentCopy(*sent, board.settings, packet);
  }
  (void)WriteLeagueGame(*files, number, league);
}

// B: `player` begins a league game; it is offered to every board. Returns its number.
inline int DoorBegin(const LeagueBoardDir& board, const std::string& player) {
  std::unique_ptr<FileSystem> files = board.Files();
  GameTable table;
  (void)LoadGameIndex(*files, table);
  const int number = table.count + 1;
  GameRecord record;
  SetInitialPosition(record);
  record.Player1Name = player;
  record.LastMoveTime = kDoorTime;
  board.dir.Write(GameFileName(number), PackGameRecord(record));
  DoorEntry(board, number, record, "---");
  LeagueGame league;
  league.id = {board.self(), TakeLeagueSerial(*files, board.self()).value()};
  league.player1 = player;
  league.state = LeagueState::kOffered;
  Packet offer = DoorPacket(board, league, PacketOp::kOffer);
  offer.player = player;
  offer.board = board.bbs_name;
  DoorSend(board, number, league, offer);
  return number;
}

// J: `player` joins the replica `number`; the join goes to the game's home board.
inline void DoorJoin(const LeagueBoardDir& board, int number, const std::string& player) {
  GameRecord record = board.Record(number);
  record.Player2Name = player;
  board.dir.Write(GameFileName(number), PackGameRecord(record));
  LeagueGame league = board.League(number);
  league.state = LeagueState::kJoinSent;
  Packet join = DoorPacket(board, league, PacketOp::kJoin);
  join.dest = league.id.home;
  join.player = player;
  join.board = board.bbs_name;
  DoorSend(board, number, league, join);
}

// M: `side` plays `path` on game `number` (and leaves `message`, if any); the turn goes to the
// other player's board.
inline void DoorMove(const LeagueBoardDir& board, int number, PlayerSide side,
                     const std::vector<Square>& path, const std::string& message = "") {
  std::unique_ptr<FileSystem> files = board.Files();
  GameRecord record = board.Record(number);
  const PathPlay play = PlayPath(record, side, path);
  if (play.refusal != Refusal::kNone) return;
  if (play.won) {
    (void)AppendWinLine(*files, side == 1 ? record.Player1Name : record.Player2Name,
                        side == 1 ? record.Player2Name : record.Player1Name, play.won_at,
                        MakeSystemClock()->Now().date);
  }
  (side == 1 ? record.Player1Message : record.Player2Message) =
      message.empty() ? std::string("**") : message;
  record.LastMoveTime = kDoorTime;
  board.dir.Write(GameFileName(number), PackGameRecord(record));
  HistoryTurn turn = DoorTurn(record, side);
  turn.Path = path;
  (void)AppendHistory(*files, number, record, {turn});
  DoorEntry(board, number, record,
            record.GameOver == 1 ? (side == 1 ? "W-1" : "W-2") : (side == 1 ? "PL2" : "PL1"));
  LeagueGame league = board.League(number);
  Packet packet = DoorPacket(board, league, PacketOp::kTurn);
  packet.dest = league.remote_address;
  packet.side = side;
  packet.path = LeaguePathText(path);
  if (!message.empty()) packet.message = message;
  packet.digest = RecordDigest(record);
  if (record.GameOver == 1) league.state = LeagueState::kEnded;
  DoorSend(board, number, league, packet);
}

// G: `side` gives game `number` up.
inline void DoorGiveUp(const LeagueBoardDir& board, int number, PlayerSide side) {
  std::unique_ptr<FileSystem> files = board.Files();
  GameRecord record = board.Record(number);
  // The door names a caller of another board with his board on the scoreboard.
  const LeagueGame playing = board.League(number);
  const auto name = [&](int seat) {
    if (seat == playing.remote_side && !playing.remote_player.empty()) {
      return RemoteName(playing.remote_player, playing.remote_board);
    }
    return seat == 1 ? record.Player1Name : record.Player2Name;
  };
  (void)AppendDefaultLine(*files, name(side == 1 ? 2 : 1), name(side),
                          MakeSystemClock()->Now().date);
  record.GameOver = 1;
  record.Turn = kTurnGivenUp;
  record.LastMoveTime = kDoorTime;
  board.dir.Write(GameFileName(number), PackGameRecord(record));
  HistoryTurn turn = DoorTurn(record, side);
  turn.Kind = TurnKind::kGiveUp;
  (void)AppendHistory(*files, number, record, {turn});
  DoorEntry(board, number, record, side == 1 ? "W-2" : "W-1");
  LeagueGame league = board.League(number);
  Packet packet = DoorPacket(board, league, PacketOp::kGiveUp);
  packet.dest = league.remote_address;
  packet.side = side;
  // The giver's message slot as his visit leaves it, as every packet that ends a visit has it.
  if (const std::string& own = side == 1 ? record.Player1Message : record.Player2Message;
      own != "**") {
    packet.message = own;
  }
  packet.digest = RecordDigest(record);
  league.state = LeagueState::kEnded;
  DoorSend(board, number, league, packet);
}

}  // namespace marvolen::testing
