/*
 * Plays the make-move command against a directory of real game and index files with a scripted
 * caller, then checks the text sent, the log and the bytes left on disk. A test writes the records
 * it needs, hands a script to Visit, which runs one whole call of the command, and reads the
 * records back. A game's names, progress and result are kept both in its own file and in its index
 * entry, so tests of a save tend to read both. Table-driven tests build a new SessionFixture for a
 * row, since screen, log and files would otherwise carry over from the row before.
 */
#include "play/make_move.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/error_numbers.h"
#include "game/game_index.h"
#include "tests/support/session_fixture.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace marvolen {
namespace {

using testing::SessionFixture;

constexpr const char* kOptions =
    "Select an Option:\n(L)eave Message, (R)edraw, (G)ive up, Move  [i.e. A5-B6] (ENTER)=Quit ? ";
// Records are written with kEarlier and a save stamps kNow, the time the fixture's clock gives, so
// LastMoveTime alone shows whether a visit saved the game.
constexpr const char* kEarlier = "12-01-26 09:00:00";
constexpr const char* kNow = "12-20-26 10:00:00";

// The move text is compared character for character: a count above zero carries a leading space,
// as in " 1" or " 41", while a game without moves has a plain "0".
IndexEntry Entry(std::string one, std::string two, std::string next, std::string moves,
                 int16_t drawn) {
  return IndexEntry{std::move(one), std::move(two), std::move(next), std::move(moves), drawn};
}

// "**" as the second name stands for an empty seat, and the move time is then "**" as well. The
// men are set up last, on the record that ResetGameRecord has prepared, so a test that wants
// another position replaces the board afterwards.
GameRecord Game(std::string one, std::string two, int16_t turn) {
  GameRecord game;
  ResetGameRecord(game);
  game.Player1Name = std::move(one);
  game.Player2Name = std::move(two);
  game.Turn = turn;
  game.LastMoveTime = game.Player2Name == "**" ? "**" : kEarlier;
  SetInitialPosition(game);
  return game;
}

class MakeMoveTest : public ::testing::Test {
 protected:
  MakeMoveTest() {
    // Entry numbers count from 1 and match the number in the game file's name. The last two
    // entries carry the same names on purpose: a save that looked its entry up by player name
    // could hit the wrong one.
    WriteIndex({Entry("ALPHA", "BRAVO", "PL1", " 5", 2), Entry("CHARLIE", "**", "---", "0", 1),
                Entry("JOHN DOE", "JANE ROE", "PL1", "0", 1),
                Entry("JOHN DOE", "JANE ROE", "PL2", " 1", 2)});
    // Game 3 is the one game file present at the start. A test that picks 2 or 4 has to write that
    // file first, and game 1 serves as an index entry without a file.
    WriteGame(3, Game("JOHN DOE", "JANE ROE", 1));
  }

  // Both fields must change together: the full name decides which seat the caller has, while the
  // first name is what the replies address him by.
  void BecomeJane() {
    f.context.CallerName = "JANE ROE";
    f.state.CallerFirstName = "JANE";
  }
  // The two zeros are fixed, so this gives the three-digit ending only for numbers from 1 to 9; 10
  // would come out as MARVOLEN.0010.
  std::string FileName(int number) { return "MARVOLEN.00" + std::to_string(number); }
  void WriteGame(int number, const GameRecord& game) {
    f.dir.Write(FileName(number), PackGameRecord(game));
  }
  // A record that does not unpack fails the test but still returns a blank one, so the caller's
  // later checks run instead of reading a result that holds no value.
  GameRecord ReadGame(int number) {
    Result<GameRecord> game = UnpackGameRecord(f.dir.Read(FileName(number)));
    EXPECT_TRUE(game.ok());
    return game.ok() ? *game : GameRecord{};
  }
  void WriteIndex(const std::vector<IndexEntry>& entries) {
    std::string bytes;
    for (const IndexEntry& entry : entries) bytes += PackIndexEntry(entry);
    f.dir.Write(kIndexFileName, bytes);
  }
  // Entries have a fixed size and no separators, so entry 3 starts after two whole ones. A number
  // more than one past the end makes substr throw.
  IndexEntry ReadEntry(int number) {
    std::string bytes = f.dir.Read(kIndexFileName);
    return UnpackIndexEntry(bytes.substr((number - 1) * kIndexEntrySize, kIndexEntrySize));
  }
  // One visit of the M command with `script`; the whole script must be used.
  Next Visit(std::initializer_list<std::string> script) {
    f.door.Type(script);
    Next next = Next::kPrompt;
    // Run gives -1 when the command comes back by itself. A script that is too short ends the
    // session instead and yields an exit status, so this check catches missing replies and the
    // next one catches replies left over.
    EXPECT_EQ(f.Run([&] { next = MakeMoveCommand(f.context); }), -1);
    EXPECT_EQ(f.door.Unread(), 0u);
    // However the visit ends, the game file has to be closed by now; left open, it would keep
    // other nodes out of the game.
    EXPECT_FALSE(f.context.game_file.is_open());
    return next;
  }
  std::string Log() { return f.dir.Read("MARVOLEN.LOG"); }
  std::string Screen() { return f.door.Screen(); }

  SessionFixture f;
};

// The leading number of the reply counts and is rounded: "3rd" gives 3 and "2.6" also gives 3, not
// 2. "abc" is refused just like "0", and "5" is refused because the index has four entries.
TEST_F(MakeMoveTest, GameNumberReplies) {
  struct Row {
    const char* reply;
    bool chosen;
  } rows[] = {{"3", true},  {" 3", true},   {"3rd", true}, {"2.6", true},
              {"0", false}, {"abc", false}, {"5", false},  {"-3", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reply);
    SessionFixture session;
    session.dir.Write(kIndexFileName, f.dir.Read(kIndexFileName));
    session.dir.Write("MARVOLEN.003", f.dir.Read("MARVOLEN.003"));
    // The empty second reply does a different job in the two kinds of row: after a valid number it
    // leaves the option prompt, after a refused one it answers the repeated question.
    session.door.Type({row.reply, ""});
    Next next = Next::kPrompt;
    EXPECT_EQ(session.Run([&] { next = MakeMoveCommand(session.context); }), -1);
    EXPECT_EQ(next, Next::kMenu);
    std::string log = session.dir.Read("MARVOLEN.LOG");
    if (row.chosen) {
      EXPECT_EQ(log, "Node 1: Caller selected (M)ake Move in Game 003\r\n");
      EXPECT_THAT(session.door.Screen(), HasSubstr("Loading Game information \f"));
    } else {
      EXPECT_EQ(log, "");
      EXPECT_THAT(
          session.door.Transcript(),
          HasSubstr("<alert><entry-error>{red}Oh nice one!  That's an invalid game number, "
                    "{cyan}JOHN\nMake a move in which game (enter the number) [ENTER]=none ? \n"));
    }
  }
}

TEST_F(MakeMoveTest, EnterAloneGoesBackToTheMenu) {
  EXPECT_EQ(Visit({""}), Next::kMenu);
  EXPECT_EQ(Screen(), "Make a move in which game (enter the number) [ENTER]=none ? \n");
  EXPECT_EQ(Log(), "");
}

// This refusal returns kPrompt, whereas the other ways out tested here return kMenu. Charlie's
// game has a file of its own so that the seat check is reached at all.
TEST_F(MakeMoveTest, CallerWhoIsNotSeatedGoesBackToThePrompt) {
  WriteGame(2, Game("CHARLIE", "**", 0));
  EXPECT_EQ(Visit({"2"}), Next::kPrompt);
  EXPECT_THAT(Screen(), HasSubstr("Loading Game information You are not a player in this game!\n"));
  // The game is free again.
  EXPECT_TRUE(OpenGameFile(*MakePosixFileSystem(f.dir.path()), 2, GamePurpose::kPlay).ok());
}

TEST_F(MakeMoveTest, MissingGameFile) {
  EXPECT_EQ(Visit({"1", "<key>"}), Next::kMenu);
  EXPECT_THAT(f.door.Transcript(),
              HasSubstr("Loading Game information <alert>Whoops!  I can't seem to "
                        "locate that game file, please tell your Sysop!\n<key>"));
  // Trying to open the game must not create an empty file under its name, which a later visit
  // would then find.
  EXPECT_FALSE(f.dir.Exists("MARVOLEN.001"));
  EXPECT_EQ(f.trap.NotFoundFlag, 0);
}

TEST_F(MakeMoveTest, DamagedGameFileIsReportedAndLeftAlone) {
  // One row shortens the record and the other keeps its length but spoils a byte, so a check of
  // the size alone would let the second through.
  struct Row {
    const char* name;
    std::string bytes;
  } rows[] = {
      {"truncated", PackGameRecord(Game("JOHN DOE", "JANE ROE", 1)).substr(0, 361)},
      {"bad square",
       [] {
         std::string bytes = PackGameRecord(Game("JOHN DOE", "JANE ROE", 1));
         bytes[300] = 7;
         return bytes;
       }()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SessionFixture session;
    session.dir.Write(kIndexFileName, f.dir.Read(kIndexFileName));
    session.dir.Write("MARVOLEN.003", row.bytes);
    session.door.Type({"3", "<key>"});
    Next next = Next::kPrompt;
    EXPECT_EQ(session.Run([&] { next = MakeMoveCommand(session.context); }), -1);
    EXPECT_EQ(next, Next::kMenu);
    EXPECT_THAT(session.door.Screen(),
                HasSubstr("That game file is damaged, please tell your Sysop!\n"));
    // The notice stays until a key, as in the view and join commands.
    EXPECT_THAT(session.door.Transcript(), HasSubstr("please tell your Sysop!\n<key>"));
    EXPECT_EQ(session.door.Unread(), 0u);
    EXPECT_THAT(session.dir.Read("MARVOLEN.LOG"), HasSubstr("MARVOLEN.003"));
    // A damaged record must not be written back, even in part, so that the sysop still finds what
    // was there.
    EXPECT_EQ(session.dir.Read("MARVOLEN.003"), row.bytes);
    EXPECT_FALSE(session.context.game_file.is_open());
  }
}

// The second file system plays another node and keeps the game open for the whole visit. The
// command gives up after 50 pauses of 3 seconds, which is the 150 seconds expected below; the door
// adds them up.
TEST_F(MakeMoveTest, GameHeldByAnotherCallerIsBusyAfterTheRetries) {
  std::unique_ptr<FileSystem> other_node = MakePosixFileSystem(f.dir.path());
  Result<GameFile> held = OpenGameFile(*other_node, 3, GamePurpose::kPlay);
  ASSERT_TRUE(held.ok());
  EXPECT_EQ(Visit({"3", "<key>"}), Next::kMenu);
  EXPECT_EQ(f.door.Count(EventKind::kPause), 50u);
  EXPECT_DOUBLE_EQ(f.door.PausedSeconds(), 150.0);
  EXPECT_EQ(f.state.RetryCount, 50);
  EXPECT_THAT(
      f.door.Transcript(),
      HasSubstr("<alert>Sorry, somebody is already in that game.  Try again later!\n<key>"));
}

TEST_F(MakeMoveTest, OpenIsRetriedEveryThreeSecondsUntilTheHolderCloses) {
  std::unique_ptr<FileSystem> other_node = MakePosixFileSystem(f.dir.path());
  Result<GameFile> held = OpenGameFile(*other_node, 3, GamePurpose::kPlay);
  ASSERT_TRUE(held.ok());
  f.state.RetryError = kPermissionDenied;
  int tries = 0;
  GameFile file;
  // The retry loop is called directly so that the holder can leave between two tries. Tries 1 to 4
  // fail and are each followed by a 3-second pause, 12 seconds in total; the fifth closes the
  // holder first and then succeeds, so RetryCount stops at 4.
  Status opened = f.trap.RunGameOpen(kSectionMakeMove, [&]() -> Status {
    if (++tries == 5) held->Close();  // the other caller leaves after 12 seconds
    Result<GameFile> open = OpenGameFile(*f.files, 3, GamePurpose::kPlay);
    if (!open) return open.status();
    file = std::move(open).value();
    return Status::Ok();
  });
  EXPECT_TRUE(opened.ok());
  EXPECT_TRUE(file.is_open());
  EXPECT_EQ(tries, 5);
  EXPECT_EQ(f.door.Count(EventKind::kPause), 4u);
  EXPECT_DOUBLE_EQ(f.door.PausedSeconds(), 12.0);
  EXPECT_EQ(f.state.RetryCount, 4);
  // And the other node's view now waits for this one.
  EXPECT_EQ(OpenGameFile(*other_node, 3, GamePurpose::kView).number(), kPermissionDenied);
}

// Files are compared byte for byte, so even a new time stamp would show. Looking at a game must
// not count as having moved in it.
TEST_F(MakeMoveTest, OpeningAndLeavingWithoutChangeSavesNothing) {
  std::string game_bytes = f.dir.Read("MARVOLEN.003");
  std::string index_bytes = f.dir.Read(kIndexFileName);
  EXPECT_EQ(Visit({"3", ""}), Next::kMenu);
  EXPECT_THAT(Screen(), Not(HasSubstr("Saving")));
  EXPECT_THAT(Screen(), HasSubstr(std::string("\n") + kOptions + "\n"));
  EXPECT_EQ(f.dir.Read("MARVOLEN.003"), game_bytes);
  EXPECT_EQ(f.dir.Read(kIndexFileName), index_bytes);
}

TEST_F(MakeMoveTest, MoveThenEnterSavesWithTodaysTime) {
  EXPECT_EQ(Visit({"3", "f2-e3", ""}), Next::kMenu);
  EXPECT_THAT(Screen(), HasSubstr("\nSaving your game information ."));
  GameRecord game = ReadGame(3);
  EXPECT_EQ(game.LastMoveTime, kNow);
  EXPECT_EQ(game.MoveCount, 1);
  EXPECT_EQ(game.Turn, 2);
  // Letters count down from H, so F is 2 and E is 3, and digits are taken as they are. F2 is thus
  // square (2, 2) and E3 is (3, 3). The lower-case entry is accepted as well.
  EXPECT_EQ(game.board.at(3, 3), kWhiteMan);
  EXPECT_EQ(game.board.at(2, 2), kEmpty);
  // Entry 3 goes from PL1 to PL2 and from "0" to " 1" and keeps its last field. Entry 4, with the
  // same two names, must stay as it was.
  EXPECT_EQ(ReadEntry(3), Entry("JOHN DOE", "JANE ROE", "PL2", " 1", 1));
  EXPECT_EQ(ReadEntry(4), Entry("JOHN DOE", "JANE ROE", "PL2", " 1", 2));
  // The board was drawn on opening and again after the move.
  EXPECT_EQ(f.door.Count(EventKind::kClear), 2u);
  EXPECT_THAT(Screen(), HasSubstr("MOVES:  1\n"));
}

TEST_F(MakeMoveTest, ADamagedIndexIsReadToItsLastWholeEntryAndLoggedOnce) {
  f.dir.Write(kIndexFileName, f.dir.Read(kIndexFileName) + "garbage");
  EXPECT_EQ(Visit({"3", "f2-e3", ""}), Next::kMenu);
  EXPECT_EQ(ReadGame(3).MoveCount, 1);
  EXPECT_EQ(ReadEntry(3), Entry("JOHN DOE", "JANE ROE", "PL2", " 1", 1));
  // The entry is rewritten in place: four whole entries plus the seven bytes of "garbage" are
  // still there, so saving neither cuts the tail off nor appends after it.
  EXPECT_EQ(f.dir.Read(kIndexFileName).size(), 4 * kIndexEntrySize + 7);
  const std::string damaged = "MARVOLEN.NDX is damaged";
  std::size_t first = Log().find(damaged);
  EXPECT_NE(first, std::string::npos) << Log();
  EXPECT_EQ(Log().find(damaged, first + 1), std::string::npos) << Log();
}

// The record's name field holds 25 characters, so this caller is stored as "BARTHOLOMEW
// JEHOSHAPHAT W". His full name has to be cut the same way before it is compared, or he would be
// locked out of his own game.
TEST_F(MakeMoveTest, ACallerWithANameLongerThanTheFieldPlaysHisOwnGame) {
  const std::string full = "BARTHOLOMEW JEHOSHAPHAT WIMBLEDON";
  const std::string stored = full.substr(0, 25);
  WriteGame(3, Game(stored, "JANE ROE", 1));
  f.context.CallerName = full;
  EXPECT_EQ(Visit({"3", "f2-e3", ""}), Next::kMenu);
  EXPECT_THAT(Screen(), Not(HasSubstr("You are not a player in this game!")));
  EXPECT_EQ(ReadGame(3).MoveCount, 1);
  EXPECT_EQ(ReadGame(3).Turn, 2);
}

TEST_F(MakeMoveTest, SaveTakesTheNamesFromTheRecordAndKeepsTheDrawnSide) {
  // The index still shows the seat empty: the join's entry write was lost.
  WriteIndex({Entry("ALPHA", "BRAVO", "PL1", " 5", 2), Entry("CHARLIE", "**", "---", "0", 1),
              Entry("JOHN DOE", "**", "---", "0", 2)});
  EXPECT_EQ(Visit({"3", "F2-E3", ""}), Next::kMenu);
  // The second name, missing from the index, now comes from the game record, while the 2 at the
  // end is the index's own value and survives the save.
  EXPECT_EQ(ReadEntry(3), Entry("JOHN DOE", "JANE ROE", "PL2", " 1", 2));
  EXPECT_EQ(f.dir.Read(kIndexFileName).size(), 3 * kIndexEntrySize);
  // The table in memory has to match the entry just written, since the session goes on using it.
  EXPECT_EQ(f.context.table.entry(3), Entry("JOHN DOE", "JANE ROE", "PL2", " 1", 2));
}

// The turn may name the opponent, seen from either seat, or be 0 while the second seat is empty.
// All three are refused with the same words.
TEST_F(MakeMoveTest, OutOfTurnMovesAreRefused) {
  struct Row {
    int16_t turn;
    bool jane;
  } rows[] = {{2, false}, {1, true}, {0, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << "Turn " << row.turn << (row.jane ? " JANE" : " JOHN"));
    SessionFixture session;
    session.dir.Write(kIndexFileName, f.dir.Read(kIndexFileName));
    GameRecord game = Game("JOHN DOE", row.turn == 0 ? "**" : "JANE ROE", row.turn);
    std::string bytes = PackGameRecord(game);
    session.dir.Write("MARVOLEN.003", bytes);
    if (row.jane) {
      session.context.CallerName = "JANE ROE";
      session.state.CallerFirstName = "JANE";
    }
    // F2-E3 is a good first move for John in other tests, so it is the turn that stops it here.
    // The refusal leads back to the options, which is why a second move and the closing ENTER
    // follow.
    session.door.Type({"3", "C1-D0", "F2-E3", ""});
    EXPECT_EQ(session.Run([&] { MakeMoveCommand(session.context); }), -1);
    EXPECT_EQ(session.door.Unread(), 0u);
    EXPECT_THAT(session.door.Transcript(), HasSubstr("C1-D0\n\n<alert>Sorry bud..but it's not your "
                                                     "turn!\n\nSelect an Option:"))
        << session.door.Transcript();
    EXPECT_EQ(session.dir.Read("MARVOLEN.003"), bytes);
  }
}

// Jane is player 2, so Player1Message is the one shown to her and Player2Message is her own last
// note. Answering no wipes her old note to "**" but leaves John's text alone, and that change is
// enough to save the game with a new time.
TEST_F(MakeMoveTest, ReadingAMessageAndAnsweringNo) {
  GameRecord game = Game("JOHN DOE", "JANE ROE", 2);
  game.Player1Message = "Your move, Jane!";
  game.Player2Message = "An old note";
  WriteGame(4, game);
  BecomeJane();
  EXPECT_EQ(Visit({"4", "n", ""}), Next::kMenu);
  std::string frame(79, static_cast<char>(205));
  EXPECT_THAT(f.door.Transcript(),
              HasSubstr("Loading Game information \n{cyan}Here is a message from "
                        "{green}JOHN DOE\n{magenta}" +
                        frame + "\nYour move, Jane!\n" + frame +
                        "\n{cyan}Would you like to reply to this now (Y/n) ? n\n<cls>"));
  GameRecord saved = ReadGame(4);
  EXPECT_EQ(saved.Player2Message, "**");
  EXPECT_EQ(saved.Player1Message, "Your move, Jane!");
  EXPECT_EQ(saved.LastMoveTime, kNow);
  EXPECT_EQ(ReadEntry(4), Entry("JOHN DOE", "JANE ROE", "PL2", " 1", 2));
}

// The script is the game number, ENTER for yes, the text, a key for the notice and ENTER to leave.
// The space before the text on the screen belongs to the display and is not stored.
TEST_F(MakeMoveTest, AnsweringAMessageWithEnterMeansYes) {
  GameRecord game = Game("JOHN DOE", "JANE ROE", 2);
  game.Player1Message = "Your move, Jane!";
  WriteGame(4, game);
  BecomeJane();
  EXPECT_EQ(Visit({"4", "", "Thanks, thinking.", "<key>", ""}), Next::kMenu);
  std::string ruler = "[" + std::string(76, static_cast<char>(250)) + "]";
  EXPECT_THAT(
      f.door.Transcript(),
      HasSubstr(
          "(Y/n) ? \n\n{blue}This will be a Private one-line message for JOHN DOE\n{magenta}" +
          ruler +
          "\n Thanks, thinking.\n\n{green}Your message will be seen by your opponent when "
          "he/she plays next.\n<key><cls>"));
  EXPECT_EQ(ReadGame(4).Player2Message, "Thanks, thinking.");
}

// Two characters are too few to count as a message. Since no reply is offered, John's own earlier
// note is kept too, unlike after a "no" to a real message.
TEST_F(MakeMoveTest, ShortIncomingTextIsNoMessage) {
  GameRecord game = Game("JOHN DOE", "JANE ROE", 1);
  game.Player2Message = "ok";
  game.Player1Message = "My earlier note";
  std::string bytes = PackGameRecord(game);
  f.dir.Write("MARVOLEN.003", bytes);
  EXPECT_EQ(Visit({"3", ""}), Next::kMenu);
  EXPECT_THAT(Screen(), Not(HasSubstr("Here is a message")));
  EXPECT_EQ(f.dir.Read("MARVOLEN.003"), bytes);  // nothing changed, nothing saved
}

// The first letter of the option decides, in either case, so "Lxyz" works like "l". An empty text
// is stored as "**" and still counts as a change that gets saved.
TEST_F(MakeMoveTest, LeavingAMessage) {
  struct Row {
    const char* option;
    const char* typed;
    const char* stored;
  } rows[] = {{"l", "See you soon", "See you soon"}, {"Lxyz", "", "**"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.option);
    SessionFixture session;
    session.dir.Write(kIndexFileName, f.dir.Read(kIndexFileName));
    session.dir.Write("MARVOLEN.003", f.dir.Read("MARVOLEN.003"));
    session.door.Type({"3", row.option, row.typed, "<key>", ""});
    EXPECT_EQ(session.Run([&] { MakeMoveCommand(session.context); }), -1);
    EXPECT_EQ(session.door.Unread(), 0u);
    EXPECT_THAT(
        session.door.Transcript(),
        HasSubstr(
            std::string(row.option) +
            "\n\n{blue}This will be a Private one-line message for {green}JANE ROE\n{magenta}["));
    GameRecord saved = *UnpackGameRecord(session.dir.Read("MARVOLEN.003"));
    EXPECT_EQ(saved.Player1Message, row.stored);
    EXPECT_EQ(saved.LastMoveTime, kNow);
    EXPECT_EQ(saved.MoveCount, 0);
    // No move: the index keeps its move text and next code.
    EXPECT_EQ(UnpackIndexEntry(session.dir.Read(kIndexFileName).substr(2 * kIndexEntrySize, 59)),
              Entry("JOHN DOE", "JANE ROE", "PL1", "0", 1));
  }
}

// The two screen clears are the opening and the "r"; failed entries do not redraw the board. G1-F2
// has the right form but F2 still holds a man, so the move is asked for again. A5-B lacks a digit
// and leads back to the options.
TEST_F(MakeMoveTest, RedrawAndMoreOptions) {
  EXPECT_EQ(Visit({"3", "r", "G1-F2", "A5-B", ""}), Next::kMenu);
  EXPECT_EQ(f.door.Count(EventKind::kClear), 2u);
  // G1-F2 is a move entry, not a give-up.
  EXPECT_THAT(Screen(),
              HasSubstr("G1-F2\nInvalid Guess, please enter co-ordinates again, JOHN\n Re-enter "
                        "Move ? A5-B\nSorry - incorrect entry.  Must be like A5-B6 . .\n\n\n"));
  EXPECT_THAT(Screen(), Not(HasSubstr("[G]ive up")));
}

// ENTER alone confirms giving up. With the second seat empty there is no opponent to name, so no
// score line is written, yet the index still gets the code for a win by player 2.
TEST_F(MakeMoveTest, GivingUpAsPlayerOneWithNobodyJoined) {
  WriteGame(2, Game("JOHN DOE", "**", 0));
  WriteIndex({Entry("ALPHA", "BRAVO", "PL1", " 5", 2), Entry("JOHN DOE", "**", "---", "0", 1)});
  EXPECT_EQ(Visit({"2", "g", ""}), Next::kMenu);
  EXPECT_THAT(Screen(),
              HasSubstr("g\n[G]ive up - this will end the game and declare your oppenent the "
                        "winner.\nAre you sure [Y/n] ?\n\nSaving your game information ."));
  GameRecord saved = ReadGame(2);
  EXPECT_EQ(saved.GameOver, 1);
  EXPECT_EQ(saved.Turn, 4);
  EXPECT_FALSE(f.dir.Exists("MARVOLEN.SCR"));
  EXPECT_EQ(ReadEntry(2), Entry("JOHN DOE", "**", "W-2", "0", 1));
}

TEST_F(MakeMoveTest, GivingUpAsPlayerTwo) {
  BecomeJane();
  // No closing ENTER is needed: once confirmed, giving up saves the game and ends the visit
  // instead of going back to the options.
  EXPECT_EQ(Visit({"3", "G", "y"}), Next::kMenu);
  EXPECT_EQ(f.dir.Read("MARVOLEN.SCR"),
            "JOHN DOE won the game Vs. JANE ROE by default on 12-20-2026\r\n-----\r\n");
  GameRecord saved = ReadGame(3);
  EXPECT_EQ(saved.GameOver, 1);
  EXPECT_EQ(saved.Turn, 4);
  EXPECT_EQ(ReadEntry(3), Entry("JOHN DOE", "JANE ROE", "W-1", "0", 1));
}

TEST_F(MakeMoveTest, DecliningToGiveUp) {
  std::string bytes = f.dir.Read("MARVOLEN.003");
  EXPECT_EQ(Visit({"3", "G", "no", ""}), Next::kMenu);
  EXPECT_THAT(Screen(),
              HasSubstr("Are you sure [Y/n] ?no\nThat's good!  We'd prefer you stuck around and "
                        "finished the game.\n\n"));
  EXPECT_EQ(f.dir.Read("MARVOLEN.003"), bytes);
}

// White jumps from (2, 2) over (3, 3) to (4, 4) and takes the last blue man, so Player2Pieces
// falls from 1 to 0 and the game is won. The man on H0 only has to survive.
TEST_F(MakeMoveTest, WinningCaptureAfterFortyMoves) {
  GameRecord game = Game("JOHN DOE", "JANE ROE", 1);
  game.board = Board{};
  game.board.at(2, 2) = kWhiteMan;  // F2
  game.board.at(0, 0) = kWhiteMan;  // H0
  game.board.at(3, 3) = kBlueMan;   // E3
  game.MoveCount = 40;
  game.Player1Pieces = 2;
  game.Player2Pieces = 1;
  WriteGame(3, game);
  // After the key wait the first empty reply turns down a further jump at the "+TO" question; the
  // second leaves the option prompt.
  EXPECT_EQ(Visit({"3", "F2-D4", "<key>", "", ""}), Next::kMenu);
  EXPECT_THAT(f.door.Transcript(),
              HasSubstr("F2-D4\nCongratulations!  You just beat JANE ROE!\n<key> "
                        "+TO \n<cls>"))
      << f.door.Transcript();
  EXPECT_THAT(Screen(), HasSubstr("MOVES:  41\n"));
  // The score line gives the 40 moves made before the winning one, while the record, the board
  // display and the index show 41.
  EXPECT_EQ(f.dir.Read("MARVOLEN.SCR"),
            "JOHN DOE beat JANE ROE on 12-20-2026 in 40 moves!\r\n-----\r\n");
  EXPECT_THAT(Log(), HasSubstr("Node 1: Caller just won the Game!\r\n"));
  GameRecord saved = ReadGame(3);
  EXPECT_EQ(saved.GameOver, 1);
  EXPECT_EQ(saved.Turn, 2);
  EXPECT_EQ(saved.MoveCount, 41);
  EXPECT_EQ(saved.Player2Pieces, 0);
  EXPECT_EQ(ReadEntry(3), Entry("JOHN DOE", "JANE ROE", "W-1", " 41", 1));
}

// A game JOHN DOE won by capture: Turn names the loser.
GameRecord WonGame() {
  GameRecord game = Game("JOHN DOE", "JANE ROE", 2);
  game.GameOver = 1;
  game.MoveCount = 41;
  game.Player2Pieces = 0;
  game.board = Board{};
  game.board.at(4, 4) = kWhiteMan;
  return game;
}

// The turn is checked before the end of the game here. Turn is 2 after John's capture, so he is
// told it is not his turn, while Jane passes that check and learns that the game is over.
TEST_F(MakeMoveTest, FinishedGameRefusesMoves) {
  WriteGame(3, WonGame());
  WriteIndex({Entry("A", "B", "PL1", "0", 1), Entry("C", "D", "PL1", "0", 1),
              Entry("JOHN DOE", "JANE ROE", "W-1", " 41", 1)});
  std::string bytes = f.dir.Read("MARVOLEN.003");
  // The winner: not his turn.
  EXPECT_EQ(Visit({"3", "D4-C5", ""}), Next::kMenu);
  EXPECT_THAT(Screen(), HasSubstr("Sorry bud..but it's not your turn!"));
  // The loser: history, a key wait and the menu; a second M works normally.
  BecomeJane();
  EXPECT_EQ(Visit({"3", "C1-D0", "<key>"}), Next::kMenu);
  EXPECT_THAT(f.door.Transcript(), HasSubstr("C1-D0\n\nThis game is History partner.\n<key>"));
  EXPECT_EQ(Visit({"3", ""}), Next::kMenu);
  EXPECT_EQ(f.dir.Read("MARVOLEN.003"), bytes);
}

// Turn 4 belongs to neither player, yet both hear that the game is over rather than that it is not
// their turn. That sets a given-up game apart from one won by capture.
TEST_F(MakeMoveTest, GivenUpGameRefusesBothPlayers) {
  GameRecord game = Game("JOHN DOE", "JANE ROE", 4);
  game.GameOver = 1;
  WriteGame(3, game);
  for (bool jane : {false, true}) {
    SCOPED_TRACE(jane ? "JANE" : "JOHN");
    if (jane) BecomeJane();
    EXPECT_EQ(Visit({"3", "F2-E3", "<key>"}), Next::kMenu);
    EXPECT_THAT(Screen(), HasSubstr("F2-E3\n\nThis game is History partner.\n"));
  }
}

// Refusing to give up leads straight back to the options without a key wait, so the message can
// follow in the same visit. Saving it must leave the result in the record and in the index
// untouched.
TEST_F(MakeMoveTest, FinishedGameCannotBeGivenUpAgainButTakesMessages) {
  WriteGame(3, WonGame());
  WriteIndex({Entry("A", "B", "PL1", "0", 1), Entry("C", "D", "PL1", "0", 1),
              Entry("JOHN DOE", "JANE ROE", "W-1", " 41", 1)});
  BecomeJane();
  EXPECT_EQ(Visit({"3", "G", "L", "Well played.", "<key>", ""}), Next::kMenu);
  EXPECT_THAT(Screen(), HasSubstr("G\n\nThis game is History partner.\n\nSelect an Option:"));
  EXPECT_THAT(Screen(), Not(HasSubstr("[G]ive up")));
  EXPECT_FALSE(f.dir.Exists("MARVOLEN.SCR"));
  GameRecord saved = ReadGame(3);
  EXPECT_EQ(saved.Player2Message, "Well played.");
  EXPECT_EQ(saved.GameOver, 1);
  EXPECT_EQ(saved.Turn, 2);
  // The winner's code stays, although the caller is player 2.
  EXPECT_EQ(ReadEntry(3), Entry("JOHN DOE", "JANE ROE", "W-1", " 41", 1));
}

// A refused move in a finished game ends the visit by another way than ENTER, and that way has to
// pass through the save as well, or the message typed before it would be lost.
TEST_F(MakeMoveTest, MessageLeftBeforeAFinishedGameRefusalIsStillSaved) {
  WriteGame(3, WonGame());
  BecomeJane();
  EXPECT_EQ(Visit({"3", "L", "Rematch?", "<key>", "C1-D0", "<key>"}), Next::kMenu);
  EXPECT_THAT(Screen(),
              HasSubstr("This game is History partner.\n\nSaving your game information ."));
  EXPECT_EQ(ReadGame(3).Player2Message, "Rematch?");
}

}  // namespace
}  // namespace marvolen
