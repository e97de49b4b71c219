/*
 * Pins down the small text files that carry a league game between boards and beside its game
 * record: the game's own file, the list of ended games and the serial counter. Most tests start
 * from one sample game and its exact text, then vary one thing and expect either a perfect round
 * trip or a refusal. The digest tests rebuild the hashed bytes by hand from the packed record, and
 * the path tests cover the move notation that packets use. The file tests work in a temporary
 * folder, where a league file counts only next to the game record it belongs to.
 */
#include "interbbs/league_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/error_numbers.h"
#include "common/game_file_name.h"
#include "game/game_record.h"
#include "interbbs/crypto.h"
#include "tests/support/temp_dir.h"

namespace marvolen {
namespace {

using testing::TempDir;

// The three addresses rise from A to C, which the tests on the order of applied marks depend on.
constexpr FtnAddress kBoardA{21, 1, 101};
constexpr FtnAddress kBoardB{21, 1, 102};
constexpr FtnAddress kBoardC{21, 1, 103};

// The sample game most tests start from. It must stay in step with kPlayingText, its exact file
// text, because the tests compare the two in both directions.
LeagueGame Playing() {
  LeagueGame game;
  game.id = {kBoardA, 17};
  game.player1 = "ALICE";
  game.state = LeagueState::kPlaying;
  game.remote_side = 2;
  game.remote_player = "BOB";
  game.remote_board = "Far BBS";
  game.remote_address = kBoardB;
  game.next_seq = 5;
  game.applied = {{kBoardA, 4}, {kBoardB, 3}};
  return game;
}

// The order of the lines, the CR LF ends and the rising order of the applied lines are all part of
// the format. Optional lines such as lost-player or draw-offers are left out when they have
// nothing to say.
const std::string kPlayingText =
    "MARVOLEN LEAGUE 21:1/101#17\r\n"
    "player1: ALICE\r\n"
    "state: playing\r\n"
    "remote-side: 2\r\n"
    "remote-player: BOB\r\n"
    "remote-board: Far BBS\r\n"
    "remote-address: 21:1/102\r\n"
    "next-seq: 5\r\n"
    "applied: 21:1/101 4\r\n"
    "applied: 21:1/102 3\r\n";

TEST(LeagueFile, FormatsAndReadsBackEveryState) {
  EXPECT_EQ(FormatLeagueGame(Playing()), kPlayingText);
  for (LeagueState state :
       {LeagueState::kOffered, LeagueState::kWaiting, LeagueState::kJoinSent, LeagueState::kPlaying,
        LeagueState::kLost, LeagueState::kDropped, LeagueState::kEnded}) {
    SCOPED_TRACE(std::string(LeagueStateName(state)));
    LeagueGame game = Playing();
    game.state = state;
    // The lost player's name and the state lost go together: the reader refuses either one without
    // the other, so this state alone needs the extra field.
    if (state == LeagueState::kLost) game.lost_player = "CAROL";
    // A game with a problem is not expected to read back, so the round trip below means something
    // only once this holds.
    ASSERT_EQ(LeagueGameProblem(game), "");
    EXPECT_EQ(ParseLeagueGame(FormatLeagueGame(game)), game);
  }
  // A home board's offer: nobody on the other seat, nothing applied yet.
  LeagueGame offered;
  // The state isn't set here, so the expected text also fixes offered as the default of a new
  // LeagueGame.
  offered.id = {kBoardB, 1};
  offered.player1 = "DAVE";
  offered.next_seq = 2;
  EXPECT_EQ(FormatLeagueGame(offered),
            "MARVOLEN LEAGUE 21:1/102#1\r\nplayer1: DAVE\r\nstate: offered\r\n"
            "remote-side: 0\r\nnext-seq: 2\r\n");
  EXPECT_EQ(ParseLeagueGame(FormatLeagueGame(offered)), offered);
  // Offered under the home board's draw offers: the rule goes with the game, last.
  offered.draw_offers = true;
  offered.days_per_move = 7;
  EXPECT_EQ(FormatLeagueGame(offered),
            "MARVOLEN LEAGUE 21:1/102#1\r\nplayer1: DAVE\r\nstate: offered\r\n"
            "remote-side: 0\r\nnext-seq: 2\r\ndraw-offers: yes\r\ndays-per-move: 7\r\n");
  EXPECT_EQ(ParseLeagueGame(FormatLeagueGame(offered)), offered);
  // A rule that is off is written as no line at all, so a "no" is refused. That leaves one valid
  // text for each game, and the same goes for no-move-loses below.
  EXPECT_EQ(ParseLeagueGame("MARVOLEN LEAGUE 21:1/102#1\r\nplayer1: DAVE\r\nstate: offered\r\n"
                            "remote-side: 0\r\nnext-seq: 2\r\ndraw-offers: no\r\n"),
            std::nullopt);
  // And under its no_move_loses, after the deadline.
  offered.no_move_loses = true;
  EXPECT_EQ(FormatLeagueGame(offered),
            "MARVOLEN LEAGUE 21:1/102#1\r\nplayer1: DAVE\r\nstate: offered\r\n"
            "remote-side: 0\r\nnext-seq: 2\r\ndraw-offers: yes\r\ndays-per-move: 7\r\n"
            "no-move-loses: yes\r\n");
  EXPECT_EQ(ParseLeagueGame(FormatLeagueGame(offered)), offered);
  EXPECT_EQ(ParseLeagueGame("MARVOLEN LEAGUE 21:1/102#1\r\nplayer1: DAVE\r\nstate: offered\r\n"
                            "remote-side: 0\r\nnext-seq: 2\r\nno-move-loses: no\r\n"),
            std::nullopt);
}

TEST(LeagueFile, RefusesAnythingButItsOwnText) {
  const auto replaced = [](const std::string& from, const std::string& to) {
    std::string text = kPlayingText;
    // Changes the first occurrence only. A text that isn't found makes replace throw, so a case
    // can't silently test the unchanged file.
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  // Each case departs from the valid text in a single respect where it can, so that a refusal
  // points to one rule. The cut by one byte leaves a last line ending in a bare CR; the cut by
  // five leaves "applied: 21:1/10", an address that looks whole but has no seq after it.
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"LF line ends", "MARVOLEN LEAGUE 21:1/101#17\nplayer1: ALICE\n"},
      {"cut in a line", kPlayingText.substr(0, kPlayingText.size() - 5)},
      {"cut before a CR LF", kPlayingText.substr(0, kPlayingText.size() - 1)},
      {"another header", replaced("MARVOLEN LEAGUE", "MARVOLEN HISTORY")},
      {"bad game id", replaced("21:1/101#17", "21:1/101#0")},
      {"serial with a leading zero", replaced("#17", "#017")},
      {"lines out of order",
       replaced("state: playing\r\nremote-side: 2", "remote-side: 2\r\nstate: playing")},
      {"a line twice", replaced("next-seq: 5\r\n", "next-seq: 5\r\nnext-seq: 5\r\n")},
      {"unknown line", replaced("next-seq: 5\r\n", "next-seq: 5\r\ncolour: red\r\n")},
      {"unknown state", replaced("playing", "paused")},
      {"side out of range", replaced("remote-side: 2", "remote-side: 3")},
      {"empty remote player", replaced("remote-player: BOB", "remote-player: ")},
      {"control byte in a name", replaced("BOB", "B\x1b[2JOB")},
      {"name too long", replaced("BOB", std::string(26, 'B'))},
      {"blank at a name's end", replaced("BOB", "BOB ")},
      {"bad address", replaced("remote-address: 21:1/102", "remote-address: 21:1/x")},
      {"seq zero", replaced("next-seq: 5", "next-seq: 0")},
      {"seq too big", replaced("next-seq: 5", "next-seq: 1000000000")},
      {"origins out of order", replaced("applied: 21:1/101 4\r\napplied: 21:1/102 3",
                                        "applied: 21:1/102 3\r\napplied: 21:1/101 4")},
      {"origin twice", replaced("applied: 21:1/102 3", "applied: 21:1/101 3")},
      {"applied without seq", replaced("applied: 21:1/102 3", "applied: 21:1/102")},
      {"a lost player without the state lost",
       replaced("next-seq", "lost-player: CAROL\r\nnext-seq")},
      {"the state lost without its player", replaced("state: playing", "state: lost")},
      {"bytes after the last line", kPlayingText + "x"},
      {"too long", kPlayingText + std::string(kMaxLeagueFileSize, 'x')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ParseLeagueGame(c.text), std::nullopt);
  }
}

TEST(LeagueFile, SeqMarksStayInAddressOrder) {
  LeagueGame game = Playing();
  game.applied.clear();
  // A board with no mark reads as 0, which can't be mistaken for a real seq because the file
  // format refuses seq 0.
  EXPECT_EQ(game.LastApplied(kBoardB), 0u);
  // Marks arrive in the order C, A, B and must be stored as A, B, C, or the file written from them
  // would be refused when read. The second mark for A replaces its 2 with 3 instead of adding an
  // entry.
  game.MarkApplied(kBoardC, 1);
  game.MarkApplied(kBoardA, 2);
  game.MarkApplied(kBoardB, 7);
  game.MarkApplied(kBoardA, 3);
  EXPECT_EQ(game.applied, (std::vector<LeagueSeqMark>{{kBoardA, 3}, {kBoardB, 7}, {kBoardC, 1}}));
  EXPECT_EQ(game.LastApplied(kBoardB), 7u);
  // Hands out the current number and then moves the counter on, so 5 is taken and 6 is stored.
  EXPECT_EQ(game.TakeSeq(), 5u);
  EXPECT_EQ(game.next_seq, 6u);
  EXPECT_EQ(RemoteName("BOB", "Far BBS"), "BOB@Far BBS");
}

TEST(LeagueFile, DigestIsThePlayStateAlone) {
  GameRecord game;
  SetInitialPosition(game);
  game.Turn = kTurnPlayer1;
  const std::string digest = PlayStateDigest(game);
  EXPECT_EQ(digest.size(), 64u);
  // The 138 bytes the digest covers, hashed by the same SHA-256 over the packed record.
  const std::string packed = PackGameRecord(game);
  // The offsets are positions in the packed record: 10 bytes from 51 and 128 bytes from 234. A
  // change to the packed layout has to be carried over here.
  EXPECT_EQ(digest, DigestHex(Sha256(packed.substr(51, 10) + packed.substr(234, 128))));
  // Names, messages, times and the reserved byte differ between boards: not in the digest.
  GameRecord elsewhere = game;
  elsewhere.Player1Name = "ALICE";
  elsewhere.Player2Name = "BOB";
  elsewhere.Player1Message = "hello";
  elsewhere.LastMoveTime = "12-20-26 10:04:11";
  elsewhere.Reserved = 'x';
  EXPECT_EQ(PlayStateDigest(elsewhere), digest);
  // Every part of the play state is.
  const auto changed = [&](auto change) {
    GameRecord other = game;
    change(other);
    return PlayStateDigest(other) != digest;
  };
  EXPECT_TRUE(changed([](GameRecord& g) { g.Turn = kTurnPlayer2; }));
  EXPECT_TRUE(changed([](GameRecord& g) { g.Player2Pieces = 11; }));
  EXPECT_TRUE(changed([](GameRecord& g) { g.GameOver = 1; }));
  EXPECT_TRUE(changed([](GameRecord& g) { g.MoveCount = 1; }));
  EXPECT_TRUE(changed([](GameRecord& g) { g.board.at(7, 7) = kBlueKing; }));
}

// A packet's digest: the play state and both message slots as the packets carry them; names,
// times and the reserved byte, which differ between boards, are not in it.
TEST(LeagueFile, RecordDigestIsThePlayStateAndBothMessageSlots) {
  GameRecord game;
  SetInitialPosition(game);
  game.Turn = kTurnPlayer1;
  game.Player1Message = "Your move, Bob";
  const std::string digest = RecordDigest(game);
  const std::string packed = PackGameRecord(game);
  // The message slots follow the play state in player order, each ended by a newline, and a slot
  // without a message goes in as "**".
  EXPECT_EQ(digest, DigestHex(Sha256(packed.substr(51, 10) + packed.substr(234, 128) +
                                     "Your move, Bob\n**\n")));
  // The counterpart of the check above: true when the change leaves the digest as it was.
  const auto same = [&](auto change) {
    GameRecord other = game;
    change(other);
    return RecordDigest(other) == digest;
  };
  EXPECT_TRUE(same([](GameRecord& g) { g.Player2Name = "BOB"; }));
  EXPECT_TRUE(same([](GameRecord& g) { g.LastMoveTime = "12-20-26 10:04:11"; }));
  EXPECT_TRUE(same([](GameRecord& g) { g.Player2Message = ""; }));  // none either way
  EXPECT_TRUE(same([](GameRecord& g) { g.Player1Message = "  Your move, Bob"; }));  // as sent
  EXPECT_FALSE(same([](GameRecord& g) { g.Player1Message = "**"; }));
  EXPECT_FALSE(same([](GameRecord& g) { g.Player2Message = "ok"; }));
  EXPECT_FALSE(same([](GameRecord& g) { g.MoveCount = 1; }));
  // An older board's digest, of the play state alone, is the record's too.
  EXPECT_TRUE(DigestIsRecords(game, PlayStateDigest(game)));
  EXPECT_TRUE(DigestIsRecords(game, digest));
  // The play state is untouched here. Only the message differs, and that is enough for the longer
  // digest to stop matching.
  GameRecord cleared = game;
  cleared.Player1Message = "**";
  EXPECT_FALSE(DigestIsRecords(cleared, digest));
}

TEST(LeagueFile, PathsAsPacketsCarryThem) {
  // Along this diagonal the digit rises with the index while the letter falls: 2 gives F2, 3 gives
  // E3 and 6 gives B6. A dash joins a step of one square and an x a jump of two.
  const std::vector<Square> step{{2, 2}, {3, 3}};
  const std::vector<Square> jumps{{2, 2}, {4, 4}, {6, 6}};
  EXPECT_EQ(LeaguePathText(step), "F2-E3");
  EXPECT_EQ(LeaguePathText(jumps), "F2xD4xB6");
  EXPECT_EQ(ParseLeaguePath("F2-E3"), step);
  EXPECT_EQ(ParseLeaguePath("F2xD4xB6"), jumps);
  // Hops back and forth between two squares to reach the limit of 13 squares, or twelve jumps. No
  // real game would play it, but each hop has the right length, and that is what the parser looks
  // at.
  std::vector<Square> longest{{0, 0}};
  for (int i = 1; i < 13; ++i) longest.push_back(Square{i % 2 == 1 ? 2 : 0, i % 2 == 1 ? 2 : 0});
  EXPECT_EQ(ParseLeaguePath(LeaguePathText(longest)), longest);
  // Covers paths with too few squares, a sign that doesn't fit the distance, a second step, mixed
  // signs, squares off the board, lower case and stray blanks.
  for (const char* bad : {"", "F2", "F2-", "F2-E", "F2xE3", "F2-D4", "F2-E3-D4", "F2xD4-B6",
                          "I2-H3", "F8-E7", "f2-e3", "F2 E3", "F2-E3 "}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(ParseLeaguePath(bad), std::nullopt);
  }
  // The fourteenth square makes a thirteenth jump, one more than the parser accepts.
  longest.push_back(Square{2, 2});
  EXPECT_EQ(ParseLeaguePath(LeaguePathText(longest)), std::nullopt);
}

// Writes a game record with nothing set but player 1's name, which is what ties a league file to
// its game. The function has to return void because ASSERT_TRUE leaves it with a plain return.
void WriteRecord(FileSystem& files, int number, const std::string& player1) {
  GameRecord record;
  record.Player1Name = player1;
  ASSERT_TRUE(files.ReplaceFile(GameFileName(number), PackGameRecord(record)));
}

TEST(LeagueFile, ReadsOnlyTheFileOfItsOwnGame) {
  TempDir dir;
  std::unique_ptr<FileSystem> files = MakePosixFileSystem(dir.path());
  WriteRecord(*files, 1, "ALICE");
  WriteRecord(*files, 2, "EVE");
  WriteRecord(*files, 3, "FRED");
  ASSERT_TRUE(WriteLeagueGame(*files, 1, Playing()));
  EXPECT_EQ(files->ReadFile("MARVOLEN.001.LGE").value(), kPlayingText);

  // The result has three outcomes: an error, success with no league game, and success with one.
  // The caller passes player 1's name so that a file left beside the wrong record is noticed.
  Result<std::optional<LeagueGame>> mine = ReadLeagueGame(*files, 1, "ALICE");
  ASSERT_TRUE(mine);
  EXPECT_EQ(*mine, Playing());
  // No file: a game of this board alone.
  Result<std::optional<LeagueGame>> local = ReadLeagueGame(*files, 2, "EVE");
  ASSERT_TRUE(local);
  EXPECT_EQ(*local, std::nullopt);
  // Another game's file beside this game, and a file that is not one: damaged, never local.
  ASSERT_TRUE(files->ReplaceFile("MARVOLEN.002.LGE", kPlayingText));
  // The text is valid, but it names ALICE while game 2 belongs to EVE. Reading it as local would
  // cut a league game off from its other board without a word.
  EXPECT_EQ(ReadLeagueGame(*files, 2, "EVE").number(), kDamagedFile);
  ASSERT_TRUE(files->ReplaceFile("MARVOLEN.003.LGE", "garbage\r\n"));
  EXPECT_EQ(ReadLeagueGame(*files, 3, "FRED").number(), kDamagedFile);

  // The folder's league games: game 1 only; 2 and 3 named, and a league file without a game.
  LeagueGame other = Playing();
  other.id.serial = 18;
  ASSERT_TRUE(files->ReplaceFile("MARVOLEN.009.LGE", FormatLeagueGame(other)));
  std::vector<std::string> problems;
  const std::vector<NumberedLeagueGame> games = ReadLeagueGames(*files, problems);
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(games[0].number, 1);
  // The lookup answers with the game number, or 0 for none. Serial 18 is on disk as number 9 but
  // was left out of the list for want of a game record, so it isn't found.
  EXPECT_EQ(FindLeagueGame(games, LeagueGameId{kBoardA, 17}), 1);
  EXPECT_EQ(FindLeagueGame(games, LeagueGameId{kBoardA, 18}), 0);
  EXPECT_EQ(problems, (std::vector<std::string>{"MARVOLEN.002.LGE: another game's league file",
                                                "MARVOLEN.003.LGE: not a league file",
                                                "MARVOLEN.009.LGE has no game file"}));

  // The writer refuses what would not read back, and writes nothing.
  LeagueGame bad = Playing();
  // A line break in a name would split its line in two, and the file could not be read back.
  bad.remote_player = "B\nOB";
  EXPECT_EQ(WriteLeagueGame(*files, 1, bad).number(), kBadFileName);
  EXPECT_EQ(files->ReadFile("MARVOLEN.001.LGE").value(), kPlayingText);
}

TEST(LeagueFile, EndedGamesAreListedOneALine) {
  TempDir dir;
  std::unique_ptr<FileSystem> files = MakePosixFileSystem(dir.path());
  // A missing list reads as no ended games, not as an error.
  EXPECT_TRUE(ReadEndedLeagueGames(*files).empty());
  ASSERT_TRUE(NoteEndedLeagueGame(*files, {kBoardA, 17}));
  // A line that is no game id must neither hide the entries after it nor be removed when the next
  // one is noted.
  ASSERT_TRUE(files->Append(kLeagueEndedFileName, "not an id\r\n"));
  ASSERT_TRUE(NoteEndedLeagueGame(*files, {kBoardC, 2}));
  EXPECT_EQ(files->ReadFile(kLeagueEndedFileName).value(),
            "21:1/101#17\r\nnot an id\r\n21:1/103#2\r\n");
  EXPECT_EQ(ReadEndedLeagueGames(*files), (std::vector<LeagueGameId>{{kBoardA, 17}, {kBoardC, 2}}));
}

TEST(LeagueFile, SerialsAreNeverGivenTwice) {
  TempDir dir;
  std::unique_ptr<FileSystem> files = MakePosixFileSystem(dir.path());
  EXPECT_EQ(ParseLeagueSerial("next-serial: 18\r\n"), 18u);
  // As with the game file there is one valid text per value: no zero, no leading zero, CR LF at
  // the end and nothing after it. 1000001 is above the range.
  for (const char* bad : {"", "next-serial: 0\r\n", "next-serial: 18\n", "next-serial: 018\r\n",
                          "next-serial: 18\r\nx", "next-serial: 1000001\r\n"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(ParseLeagueSerial(bad), std::nullopt);
  }

  // No file and no league game: 1, 2, 3...
  EXPECT_EQ(TakeLeagueSerial(*files, kBoardA).value(), 1u);
  EXPECT_EQ(TakeLeagueSerial(*files, kBoardA).value(), 2u);
  // The file holds the next serial to give, not the last one given, so it says 3 after 1 and 2.
  EXPECT_EQ(files->ReadFile(kLeagueSerialFileName).value(), "next-serial: 3\r\n");

  // The file lost while game 1 holds serial 17 of this board: never 17 again. A replica of
  // another board's serial 40 does not count.
  ASSERT_TRUE(files->Remove(kLeagueSerialFileName));
  WriteRecord(*files, 1, "ALICE");
  ASSERT_TRUE(WriteLeagueGame(*files, 1, Playing()));
  LeagueGame replica = Playing();
  replica.id = {kBoardC, 40};
  replica.player1 = "ZED";
  // The record carries the replica's player 1, so the replica reads as a proper league game and is
  // passed over because of its board, not because it is damaged.
  WriteRecord(*files, 2, "ZED");
  ASSERT_TRUE(WriteLeagueGame(*files, 2, replica));
  // With the counter gone, the highest serial of this board still in the folder is 17, so 18 comes
  // next. The following call goes on from the file written again by this one.
  EXPECT_EQ(TakeLeagueSerial(*files, kBoardA).value(), 18u);
  EXPECT_EQ(TakeLeagueSerial(*files, kBoardA).value(), 19u);

  // A damaged file gives no serial and stays as it is.
  ASSERT_TRUE(files->ReplaceFile(kLeagueSerialFileName, "next-serial: x\r\n"));
  // Damage isn't treated like a missing file: the call fails and no new count is started over the
  // old text.
  EXPECT_EQ(TakeLeagueSerial(*files, kBoardA).number(), kDamagedFile);
  EXPECT_EQ(files->ReadFile(kLeagueSerialFileName).value(), "next-serial: x\r\n");
}

}  // namespace
}  // namespace marvolen
