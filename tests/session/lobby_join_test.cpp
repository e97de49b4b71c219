/*
 * Runs JoinGameCommand against an index, its game files and a table loaded beforehand, and checks
 * which games are offered, how a reply is taken and what a join writes. The offers come from the
 * table, but the seat is decided by the game file read after the caller says yes. Many tests
 * therefore load the table first and then change, remove, lock or damage a file, so that the two
 * disagree. The refusals must leave the game file and the index on disk as they were.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>

#include "game/game_index.h"
#include "lobby/join_game.h"
#include "tests/support/lobby_files.h"
#include "tests/support/session_fixture.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace marvolen {
namespace {

using testing::Entry;
using testing::GameInPlay;
using testing::GameOnDisk;
using testing::IndexBytes;
using testing::IndexEntryOnDisk;
using testing::NewGame;
using testing::SessionFixture;
using testing::Waiting;
using testing::WriteGame;
using testing::WriteIndex;

// Game 1 in play, 2 waiting (ALPHA), 3 waiting (the caller's own), 4 waiting (BRAVO).
std::vector<IndexEntry> FourGames() {
  return {Entry("XRAY", "YANKEE", "PL2", " 6", 2), Entry("ALPHA", "**", "---", "0", 2),
          Entry("JOHN DOE", "**", "---", "0", 1), Entry("BRAVO", "**", "---", "0", 1)};
}

// Writes the index before loading it, so the table starts out in step with the files. A test that
// alters a game file afterwards gets the situation of a game that changed behind the caller's
// back. The function returns void because ASSERT_TRUE requires it.
void WriteFourGames(SessionFixture& f) {
  WriteIndex(f.dir, FourGames());
  WriteGame(f.dir, 1, GameInPlay("XRAY", "YANKEE"));
  WriteGame(f.dir, 2, NewGame("ALPHA"));
  WriteGame(f.dir, 3, NewGame("JOHN DOE"));
  WriteGame(f.dir, 4, NewGame("BRAVO"));
  Result<IndexLoad> load = LoadGameIndex(*f.files, f.context.table);
  ASSERT_TRUE(load.ok());
}

// Builds the prompt up to the point where the caller types; the tests append the reply and its
// newline themselves.
std::string Offer(int game, const std::string& player) {
  return "\nJoin Game [ " + std::to_string(game) + " ] against (" + player + ")  [Y]/N/Q ? ";
}

// Only n and q, in either case, turn an offer down. Enter or any other word joins, so "maybe"
// takes game 4. Running out of offers returns kPrompt, while q and a join return kMenu.
TEST(JoinGame, OffersWaitingGamesOfOthersInOrder) {
  struct Case {
    const char* name;
    std::vector<std::string> replies;  // the offers' answers, then the key wait if any
    std::string offers;                // the screen up to the answer that decided
    int joined;                        // 0: none
    Next next;
  };
  const Case cases[] = {
      {"q leaves at once", {"q"}, Offer(2, "ALPHA") + "q\n", 0, Next::kMenu},
      {"n then q",
       {"n", "Q"},
       Offer(2, "ALPHA") + "n\n" + Offer(4, "BRAVO") + "Q\n",
       0,
       Next::kMenu},
      {"n to every offer",
       {"n", "N"},
       Offer(2, "ALPHA") + "n\n" + Offer(4, "BRAVO") + "N\n\nNo more games left to choose from!\n",
       0,
       Next::kPrompt},
      {"y joins", {"y", ""}, Offer(2, "ALPHA") + "y\n", 2, Next::kMenu},
      {"Enter joins", {"", ""}, Offer(2, "ALPHA") + "\n", 2, Next::kMenu},
      {"any other answer joins",
       {"n", "maybe", ""},
       Offer(2, "ALPHA") + "n\n" + Offer(4, "BRAVO") + "maybe\n",
       4,
       Next::kMenu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionFixture f;
    WriteFourGames(f);
    std::string index_before = f.dir.Read(kIndexFileName);
    for (const std::string& reply : c.replies) f.door.Type(reply);
    Next next = JoinGameCommand(f.context);

    EXPECT_EQ(next, c.next);
    // No reply may be left over: this shows that a join waited for its key and that q asked
    // nothing more.
    EXPECT_EQ(f.door.Unread(), 0u);
    std::string screen = f.door.Screen();
    // Compares only the start of the screen, since a join goes on to print its own text.
    EXPECT_EQ(screen.substr(0, c.offers.size()), c.offers);
    EXPECT_THAT(screen, Not(HasSubstr("[ 3 ]")));
    for (int game = 1; game <= 4; ++game) {
      GameRecord record = GameOnDisk(f.dir, game);
      // Compares two truths, so the caller must hold the second seat in the joined game and in no
      // other; with joined at 0 he must hold none.
      EXPECT_EQ(record.Player2Name == "JOHN DOE", game == c.joined) << "game " << game;
    }
    if (c.joined == 0) {
      EXPECT_EQ(f.dir.Read(kIndexFileName), index_before);
      EXPECT_FALSE(f.dir.Exists(kLogFileName));
    } else {
      // The code goes from "---" to "PL1" because the player who was waiting makes the first move.
      EXPECT_EQ(IndexEntryOnDisk(f.dir, c.joined).NextCode, "PL1");
      EXPECT_EQ(f.context.GameNumber, c.joined);
    }
  }
}

// The first four entries cover the codes of games that are not waiting. The fifth is waiting but
// belongs to the caller under his shortened name; comparing the full name would offer him his own
// game.
TEST(JoinGame, GamesNotWaitingOrOfTheCallerAreNeverOffered) {
  SessionFixture f;
  f.context.CallerName = "JOHN JACOB JINGLEHEIMER SCHMIDT";  // stored as its first 25 characters
  WriteIndex(f.dir, {Entry("ALPHA", "BRAVO", "PL1"), Entry("ALPHA", "BRAVO", "PL2"),
                     Entry("ALPHA", "BRAVO", "W-1"), Entry("ALPHA", "BRAVO", "W-2"),
                     Waiting("JOHN JACOB JINGLEHEIMER S")});
  ASSERT_TRUE(LoadGameIndex(*f.files, f.context.table).ok());
  // No reply is queued, because nothing may be asked.
  Next next = JoinGameCommand(f.context);

  EXPECT_EQ(next, Next::kPrompt);
  EXPECT_EQ(f.door.Transcript(), "\n{red}No more games left to choose from!\n");
}

TEST(JoinGame, TakesTheSeatOfGameSeven) {
  SessionFixture f;
  std::vector<IndexEntry> entries;
  for (int game = 1; game <= 6; ++game)
    entries.push_back(Entry("P" + std::to_string(game), "Q", "PL1"));
  entries.push_back(Entry("ALPHA", "**", "---", "0", 2));
  WriteIndex(f.dir, entries);
  GameRecord waiting = NewGame("ALPHA");
  // Sets fields that a join has no business with, so that the comparison of whole records below
  // shows they survive the rewrite.
  waiting.Player1Message = "good luck";
  waiting.Reserved = 'Y';
  WriteGame(f.dir, 7, waiting);
  ASSERT_TRUE(LoadGameIndex(*f.files, f.context.table).ok());
  // 3723 seconds are 1 hour, 2 minutes and 3 seconds, which takes the clock from 10:00:00 to the
  // time expected in LastMoveTime.
  f.clock.Advance(3723);  // 11:02:03
  f.door.Type({"y", ""});
  Next next = JoinGameCommand(f.context);

  EXPECT_EQ(next, Next::kMenu);
  EXPECT_EQ(f.door.Transcript(),
            "\n{white}Join Game [ 7 ] against (ALPHA)  [Y]/N/Q ? y\n"
            "\nLoading Game information .\n"
            "{cyan}Your name has been added.  Now wait for ALPHA to make\n"
            "the first move.  Have you tried out Tovaline or Serrapin Door yet?\n"
            "\n<key>\n\nSaving new game information .");
  // Starts from the waiting record, so the second name, the turn and the time are the only
  // differences allowed.
  GameRecord expected = waiting;
  expected.Player2Name = "JOHN DOE";
  expected.Turn = 1;
  expected.LastMoveTime = "12-20-26 11:02:03";
  EXPECT_EQ(GameOnDisk(f.dir, 7), expected);
  std::string index = f.dir.Read(kIndexFileName);
  // Entry 7 is rewritten in its place: the six before it keep their bytes, and the size checked
  // below shows that nothing was appended.
  EXPECT_EQ(index.substr(0, 6 * kIndexEntrySize),
            IndexBytes(std::vector<IndexEntry>(entries.begin(), entries.begin() + 6)));
  // The drawn side 2 and the move text "0" carry over from the waiting entry.
  EXPECT_EQ(IndexEntryOnDisk(f.dir, 7), Entry("ALPHA", "JOHN DOE", "PL1", "0", 2));
  EXPECT_EQ(index.size(), 7 * kIndexEntrySize);
  EXPECT_EQ(f.dir.Read(kLogFileName), "Node 1: User just (J)oined game 007\r\n");
}

// After the yes, the file is checked against the offer. A refusal writes nothing to disk but
// brings the table entry up to date from the record.
TEST(JoinGame, ASeatTakenSinceTheTableWasLoadedIsRefused) {
  struct Case {
    const char* name;
    GameRecord record;  // game 2 as it is on disk now
    std::string next_code;
  };
  GameRecord renumbered = NewGame("CHARLIE");  // the file now holds another player's game
  // Turn is still 0 here, so a check of the turn alone would let the caller overwrite DELTA.
  GameRecord joined_blank_turn = NewGame("ALPHA");
  joined_blank_turn.Player2Name = "DELTA";
  // The second seat is still open here, so the name alone would not stop the join; the turn and
  // the finished game have to. Turn 4 appears as "W-2" in the table.
  GameRecord given_up = NewGame("ALPHA");
  given_up.Turn = 4;
  given_up.GameOver = 1;
  const Case cases[] = {
      {"joined by another caller", GameInPlay("ALPHA", "DELTA"), "PL1"},
      {"second seat named, turn 0", joined_blank_turn, "---"},
      {"given up meanwhile", given_up, "W-2"},
      {"a different game under that number", renumbered, "---"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionFixture f;
    WriteFourGames(f);
    // Replaces the file after the table was loaded: the offer still names ALPHA, whatever the file
    // now holds.
    WriteGame(f.dir, 2, c.record);
    std::string index_before = f.dir.Read(kIndexFileName);
    f.door.Type({"y", ""});
    Next next = JoinGameCommand(f.context);

    EXPECT_EQ(next, Next::kMenu);
    EXPECT_EQ(f.door.Transcript(),
              "\n{white}Join Game [ 2 ] against (ALPHA)  [Y]/N/Q ? y\n"
              "\nLoading Game information .\n<alert>"
              "Sorry, somebody is already in that game.  Try again later!\n<key>");
    EXPECT_EQ(f.dir.Read(GameFileName(2)), PackGameRecord(c.record));
    EXPECT_EQ(f.dir.Read(kIndexFileName), index_before);
    EXPECT_FALSE(f.dir.Exists(kLogFileName));
    const IndexEntry& entry = f.context.table.entry(2);
    EXPECT_EQ(entry.PlayerOne, c.record.Player1Name);
    EXPECT_EQ(entry.PlayerTwo, c.record.Player2Name);
    EXPECT_EQ(entry.NextCode, c.next_code);
    // The side stays as it was in the loaded entry, while the names and the code are taken from
    // the record.
    EXPECT_EQ(entry.DrawnSide, 2);
  }
}

// Follows from the updated table entry: the second call passes over game 2 and starts with game 4.
TEST(JoinGame, AfterARefusalTheTakenGameIsNoLongerOffered) {
  SessionFixture f;
  WriteFourGames(f);
  WriteGame(f.dir, 2, GameInPlay("ALPHA", "DELTA"));
  // The yes and the key wait belong to the first call, the n to the second.
  f.door.Type({"y", "", "n"});
  JoinGameCommand(f.context);
  // Marks where the first call's output ends, so that only the second call's is compared.
  std::size_t shown = f.door.Screen().size();
  Next next = JoinGameCommand(f.context);

  EXPECT_EQ(next, Next::kPrompt);
  EXPECT_EQ(f.door.Screen().substr(shown),
            Offer(4, "BRAVO") + "n\n\nNo more games left to choose from!\n");
}

TEST(JoinGame, AMissingGameFileChangesNothing) {
  SessionFixture f;
  WriteFourGames(f);
  std::string index_before = f.dir.Read(kIndexFileName);
  // The table still lists game 2, so it is offered and the loss shows only when the file is
  // opened.
  std::remove(f.dir.File(GameFileName(2)).c_str());
  f.door.Type({"y", ""});
  Next next = JoinGameCommand(f.context);

  EXPECT_EQ(next, Next::kMenu);
  EXPECT_EQ(f.door.Transcript(),
            "\n{white}Join Game [ 2 ] against (ALPHA)  [Y]/N/Q ? y\n"
            "\nLoading Game information .<alert>"
            "Whoops!  I can't seem to locate that game file, please tell your Sysop!\n<key>");
  // Trying to open the file must not create it, or an empty game 2 would be left behind.
  EXPECT_FALSE(f.dir.Exists(GameFileName(2)));
  EXPECT_EQ(f.dir.Read(kIndexFileName), index_before);
  EXPECT_EQ(f.trap.NotFoundFlag, 1);
}

TEST(JoinGame, AGameHeldBeyondTheRetriesIsReportedBusy) {
  SessionFixture f;
  WriteFourGames(f);
  std::unique_ptr<FileSystem> other = MakePosixFileSystem(f.dir.path());
  // Byte 2 is the lock of game 2. The lock lasts as long as held, which spans the whole call.
  auto held = other->TryLock(2, 1, LockKind::kExclusive);
  ASSERT_TRUE(held.ok());
  // Leaves three retries of three seconds each, the 9 seconds checked below.
  f.state.RetryCount = 47;
  f.door.Type({"y", ""});
  Next next = JoinGameCommand(f.context);

  EXPECT_EQ(next, Next::kMenu);
  EXPECT_EQ(f.door.PausedSeconds(), 9);
  EXPECT_THAT(f.door.Screen(),
              HasSubstr("Sorry, somebody is already in that game.  Try again later!"));
  EXPECT_EQ(GameOnDisk(f.dir, 2), NewGame("ALPHA"));
}

// A file of the wrong length is neither joined nor repaired: its bytes stay for the Sysop to look
// at, and the log names the file.
TEST(JoinGame, ADamagedGameFileIsReportedAndLeftAlone) {
  SessionFixture f;
  WriteFourGames(f);
  f.dir.Write(GameFileName(2), "too short");
  f.door.Type({"y", ""});
  Next next = JoinGameCommand(f.context);

  EXPECT_EQ(next, Next::kMenu);
  EXPECT_THAT(f.door.Screen(), HasSubstr("That game file is damaged, please tell your Sysop!\n"));
  EXPECT_EQ(f.door.Count(EventKind::kWaitKey), 1u);
  EXPECT_EQ(f.dir.Read(GameFileName(2)), "too short");
  EXPECT_THAT(f.dir.Read(kLogFileName), HasSubstr("MARVOLEN.002"));
}

}  // namespace
}  // namespace marvolen
