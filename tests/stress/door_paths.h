#pragma once
// The door's writing paths as the fault and power-cut tests drive them: a save after a move, a
// begin, a join, a give-up, a winning capture, an accepted draw, a caller's choice of the board in
// words, the quit command's bulletins and its web page, each with a small directory to start from
// and the script of one caller.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "door/accessible_board.h"
#include "door/leaving.h"
#include "game/computer_seat.h"
#include "game/game_ending.h"
#include "game/game_history.h"
#include "interbbs/league_file.h"
#include "lobby/begin_game.h"
#include "lobby/join_game.h"
#include "play/make_move.h"
#include "tests/support/league_games.h"
#include "tests/support/lobby_files.h"
#include "tests/support/session_fixture.h"

namespace marvolen::testing {

struct DoorPath {
  const char* name;
  int section;
  std::function<void(const TempDir&)> setup;
  std::function<void(DoorSession&)> run;  // types the script and runs the command
};

inline void WriteOldBulletins(const TempDir& dir) {
  dir.Write("MVBULL.ASC", "the old plain bulletin\r\n");
  dir.Write("MVBULL.ANS", "\x1b[0mthe old colour bulletin\r\n");
}

// The session writes both bulletins when it quits.
inline void UseBulletins(DoorSession& session) {
  session.config.AsciiBulletin = "MVBULL.ASC";
  session.config.AnsiBulletin = "MVBULL.ANS";
}

inline constexpr const char* kWebPageName = "MVWEB.HTM";
inline void WriteOldWebPage(const TempDir& dir) { dir.Write(kWebPageName, "the old page\n"); }

// Game 1 of this board (21:1/101) against BOB of Far BBS (21:1/102), and league play on with a
// link to Far BBS whose filebox is under `outbound`.
inline LeagueGame LeagueAgainstBob() {
  LeagueGame league = PlayingLeagueGame("JOHN DOE", "BOB");
  league.id.serial = 7;
  return league;
}
inline void LeagueOnWithBob(InterBbsSettings& league, const std::string& outbound) {
  league.league = "DRAUGHTNET";
  league.address = FtnAddress{21, 1, 101};
  league.links = {{FtnAddress{21, 1, 102}, "far-and-near-secret-1"}};
  league.outbound = outbound;
  league.inbound = outbound + "/in";
}

inline std::vector<DoorPath> DoorPaths() {
  return {
      {"save", kSectionMakeMove,
       [](const TempDir& dir) {
         WriteIndex(dir, {Entry("JOHN DOE", "JANE ROE", "PL1", " 4", 1)});
         WriteGame(dir, 1, GameInPlay("JOHN DOE", "JANE ROE"));
       },
       [](DoorSession& s) {
         s.door.Type({"1", "F2-E3", ""});
         MakeMoveCommand(s.context);
       }},
      // Entry 9 of the index lies across the first 512-byte boundary of the file, inside the
      // second player's name.
      {"join of game 9", kSectionJoin,
       [](const TempDir& dir) {
         std::vector<IndexEntry> entries(8, Entry("ALPHA", "BRAVO", "PL1", " 4", 1));
         entries.push_back(Waiting("CHARLIE"));
         WriteIndex(dir, entries);
         for (int number = 1; number <= 8; ++number) {
           WriteGame(dir, number, GameInPlay("ALPHA", "BRAVO"));
         }
         WriteGame(dir, 9, NewGame("CHARLIE"));
       },
       [](DoorSession& s) {
         s.trap.Run(kSectionJoin,
                    [&] { return LoadGameIndex(s.context.files, s.context.table).status(); });
         s.door.Type({"y", ""});
         JoinGameCommand(s.context);
       }},
      {"save with the history kept", kSectionMakeMove,
       [](const TempDir& dir) {
         WriteIndex(dir, {Entry("JOHN DOE", "JANE ROE", "PL1", "0", 1)});
         WriteGame(dir, 1, GameInPlay("JOHN DOE", "JANE ROE"));
       },
       [](DoorSession& s) {
         s.context.extensions.history.keep = true;
         s.door.Type({"1", "F2-E3", ""});
         MakeMoveCommand(s.context);
       }},
      // [rules] keep_move_on_hangup: the line drops at the option prompt after the move, and the
      // save is made on the way out of the call.
      {"save kept after a dropped line", kSectionMakeMove,
       [](const TempDir& dir) {
         WriteIndex(dir, {Entry("JOHN DOE", "JANE ROE", "PL1", "0", 1)});
         WriteGame(dir, 1, GameInPlay("JOHN DOE", "JANE ROE"));
       },
       [](DoorSession& s) {
         s.context.extensions.history.keep = true;
         s.context.extensions.rules.keep_move_on_hangup = true;
         s.door.Type({"1", "F2-E3"});
         try {
           MakeMoveCommand(s.context);
         } catch (const DoorExit& exit) {
           if (exit.status != kExitDropped) throw;
         }
       }},
      // A league game: after the save, the turn's packet goes to the opponent's board (a filebox
      // outside the game folder, in a directory of its own) and the league file records its seq.
      {"league save", kSectionMakeMove,
       [](const TempDir& dir) {
         WriteIndex(dir, {Entry("JOHN DOE", "BOB", "PL1", " 4", 1)});
         WriteGame(dir, 1, GameInPlay("JOHN DOE", "BOB"));
         dir.Write(LeagueFileName(1), FormatLeagueGame(LeagueAgainstBob()));
       },
       [](DoorSession& s) {
         auto box = std::make_shared<TempDir>();
         LeagueOnWithBob(s.context.extensions.interbbs, box->path());
         s.context.open_directory = [box](const std::string& path) {
           std::filesystem::create_directories(path);
           return MakePosixFileSystem(path);
         };
         s.door.Type({"1", "F2-E3", "", ""});
         MakeMoveCommand(s.context);
       }},
      {"begin", kSectionBegin,
       [](const TempDir& dir) {
         WriteIndex(dir, {Entry("ALPHA", "BRAVO", "PL1", " 4", 1)});
         WriteGame(dir, 1, GameInPlay("ALPHA", "BRAVO"));
       },
       [](DoorSession& s) {
         s.door.Type("");
         BeginGameCommand(s.context);
       }},
      // Against the computer: its seat file stands before the record that names it.
      {"begin against the computer", kSectionBegin,
       [](const TempDir& dir) {
         WriteIndex(dir, {Entry("ALPHA", "BRAVO", "PL1", " 4", 1)});
         WriteGame(dir, 1, GameInPlay("ALPHA", "BRAVO"));
       },
       [](DoorSession& s) {
         s.context.extensions.computer.stored_games = true;
         s.door.Type({"y", ""});
         BeginGameCommand(s.context);
       }},
      // A win against the computer after a move of each in the visit: the game as it stood
      // before the winning move is saved first, so the result is decided one move ahead of the
      // record, as in every game.
      {"win against the computer", kSectionMakeMove,
       [](const TempDir& dir) {
         GameRecord game = GameInPlay("JOHN DOE", "THE COMPUTER");
         game.board = Board{};
         game.board.at(0, 0) = kWhiteMan;  // H0
         game.board.at(5, 5) = kWhiteMan;  // C5
         game.board.at(7, 7) = kBlueMan;   // A7
         game.Player1Pieces = 2;
         game.Player2Pieces = 1;
         WriteIndex(dir, {Entry("JOHN DOE", "THE COMPUTER", "PL1", "0", 1)});
         WriteGame(dir, 1, game);
         dir.Write("MARVOLEN.001.CMP",
                   ComputerSeatText(ComputerSeat{kPlayer2Side, 1, "THE COMPUTER"}));
       },
       [](DoorSession& s) {
         s.door.Type({"1", "H0-G1", "C5-A7", "<key>", "", ""});
         MakeMoveCommand(s.context);
       }},
      // A begin cut off right after making its file left it empty, its name not yet on the disk;
      // the next begin takes the file over.
      {"begin after a cut-off begin", kSectionBegin,
       [](const TempDir& dir) {
         WriteIndex(dir, {Entry("ALPHA", "BRAVO", "PL1", " 4", 1)});
         WriteGame(dir, 1, GameInPlay("ALPHA", "BRAVO"));
       },
       [](DoorSession& s) {
         (void)s.context.files.Open(GameFileName(2), OpenMode::kCreate);
         s.door.Type("");
         BeginGameCommand(s.context);
       }},
      {"join", kSectionJoin,
       [](const TempDir& dir) {
         WriteIndex(dir, {Entry("ALPHA", "**", "---", "0", 2)});
         WriteGame(dir, 1, NewGame("ALPHA"));
       },
       [](DoorSession& s) {
         s.trap.Run(kSectionJoin,
                    [&] { return LoadGameIndex(s.context.files, s.context.table).status(); });
         s.door.Type({"y", ""});
         JoinGameCommand(s.context);
       }},
      {"give-up", kSectionMakeMove,
       [](const TempDir& dir) {
         WriteIndex(dir, {Entry("JOHN DOE", "JANE ROE", "PL1", " 4", 1)});
         WriteGame(dir, 1, GameInPlay("JOHN DOE", "JANE ROE"));
         // Nine results: the new line lies across the file's first 512-byte boundary.
         std::string results;
         for (int i = 0; i < 9; ++i)
           results += "ALPHA beat BRAVO on 12-01-2026 in 9 moves!\r\n-----\r\n";
         dir.Write("MARVOLEN.SCR", results);
       },
       [](DoorSession& s) {
         s.door.Type({"1", "G", "y"});
         MakeMoveCommand(s.context);
       }},
      {"win", kSectionMakeMove,
       [](const TempDir& dir) {
         GameRecord game = GameInPlay("JOHN DOE", "JANE ROE");
         game.board = Board{};
         game.board.at(2, 2) = kWhiteMan;  // F2
         game.board.at(0, 0) = kWhiteMan;  // H0
         game.board.at(3, 3) = kBlueMan;   // E3
         game.MoveCount = 40;
         game.Player1Pieces = 2;
         game.Player2Pieces = 1;
         WriteIndex(dir, {Entry("JOHN DOE", "JANE ROE", "PL1", " 40", 1)});
         WriteGame(dir, 1, game);
       },
       [](DoorSession& s) {
         s.door.Type({"1", "F2-D4", "<key>", "", ""});
         MakeMoveCommand(s.context);
       }},
      // With draw offers: player two accepts the offer that waits for him; the draw is decided in
      // the ending file, then its scoreboard line, then the record saved finished.
      {"draw", kSectionMakeMove,
       [](const TempDir& dir) {
         GameRecord game = GameInPlay("JOHN DOE", "JANE ROE");
         game.Turn = 2;
         WriteIndex(dir, {Entry("JOHN DOE", "JANE ROE", "PL2", " 0", 1)});
         WriteGame(dir, 1, game);
         dir.Write(GameSideFileName(1, kEndingSuffix),
                   EndingHeader(game) + "\r\nOFFER 1 0 12-01-2026 09:00:00\r\n");
         // For the next mvkill run and visits, which read the settings.
         dir.Write("MARVOLEN.INI", "[rules]\r\ndraw_offers = yes\r\n");
       },
       [](DoorSession& s) {
         s.context.extensions.rules.draw_offers = true;
         s.context.CallerName = "JANE ROE";
         s.door.Type({"1", "y", "<key>", ""});
         MakeMoveCommand(s.context);
       }},
      // With no_move_loses: player one, to move, opens a game in which he has no legal move; the
      // game is player two's, decided, lined and saved as every result.
      {"blocked", kSectionMakeMove,
       [](const TempDir& dir) {
         GameRecord game = GameInPlay("JOHN DOE", "JANE ROE");
         game.board = Board{};
         game.board.at(0, 6) = kWhiteMan;  // B0: its one square ahead taken, no jump off the board
         game.board.at(1, 7) = kBlueMan;   // A1
         game.board.at(5, 5) = kBlueMan;   // C5
         game.MoveCount = 30;
         game.Player1Pieces = 1;
         game.Player2Pieces = 2;
         WriteIndex(dir, {Entry("JOHN DOE", "JANE ROE", "PL1", " 30", 1)});
         WriteGame(dir, 1, game);
         dir.Write("MARVOLEN.INI", "[rules]\r\nno_move_loses = yes\r\n");
       },
       [](DoorSession& s) {
         s.context.extensions.rules.no_move_loses = true;
         s.door.Type({"1", "<key>", "<key>"});
         MakeMoveCommand(s.context);
       }},
      // A caller turns the board in words on: his choice is added to the file of another's.
      {"words choice", kSectionMenu,
       [](const TempDir& dir) {
         WriteIndex(dir, {Entry("ALPHA", "BRAVO", "PL1", " 4", 1)});
         dir.Write(kWordsCallersFileName, "JANE ROE\r\n");
       },
       [](DoorSession& s) {
         s.context.extensions.access.words = true;
         AccessibleBoardCommand(s.context);
       }},
      {"bulletins", kSectionQuit,
       [](const TempDir& dir) {
         WriteIndex(dir, {Entry("ALPHA", "BRAVO", "PL1", " 4", 1), Waiting("CHARLIE")});
         dir.Write("MARVOLEN.SCR", "ALPHA,BRAVO,12-01-2026\r\n");
       },
       [](DoorSession& s) {
         s.context.section = kSectionQuit;
         UpdateBulletins(s.context);
       }},
      // The bulletins and then the web page, which reads every game file and its history.
      {"web page", kSectionQuit,
       [](const TempDir& dir) {
         WriteIndex(dir, {Entry("ALPHA", "BRAVO", "PL1", " 4", 1), Waiting("CHARLIE")});
         GameRecord first = GameInPlay("ALPHA", "BRAVO");
         first.MoveCount = 4;
         WriteGame(dir, 1, first);
         WriteGame(dir, 2, NewGame("CHARLIE"));
         dir.Write(GameSideFileName(1, kHistorySuffix),
                   HistoryHeader(first) + "\r\n4 BLUE 12-01-2026 09:00:00 C1-D2\r\n");
         dir.Write("MARVOLEN.SCR", "ALPHA,BRAVO,12-01-2026\r\n");
         // For the next mvkill run, which clears what a cut-off write of the page left.
         dir.Write("MARVOLEN.INI", std::string("[web]\r\nhtml_bulletin = ") + kWebPageName +
                                       "\r\n[history]\r\nkeep = yes\r\n");
         WriteOldWebPage(dir);
       },
       [](DoorSession& s) {
         s.context.section = kSectionQuit;
         s.context.extensions.web.html_bulletin = kWebPageName;
         s.context.extensions.history.keep = true;
         UpdateBulletins(s.context);
       }},
  };
}

}  // namespace marvolen::testing
