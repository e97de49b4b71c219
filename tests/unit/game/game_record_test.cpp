/*
 * Checks the 362-byte game record, first as bytes in memory and then in its numbered file.
 * PackGameRecord and UnpackGameRecord are the strict pair: a wrong value or a short record is
 * refused as damaged. UnpackRecordFields takes odd values as they stand and leaves OddRecordValues
 * to name them. The file tests go through OpenGameFile, whose purpose decides who else may have
 * the game open, and then through LoadGameRecord or SaveGameRecord. Nearly all tests start from
 * InitialGame and change only what they are about.
 */
#include "game/game_record.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "common/error_numbers.h"
#include "tests/support/temp_dir.h"

using ::testing::HasSubstr;

namespace marvolen {
namespace {

using testing::TempDir;

// The reset has to come first because it sets both names to "**". It also leaves the board empty,
// so the men are placed afterwards.
GameRecord InitialGame() {
  GameRecord game;
  ResetGameRecord(game);
  game.Player1Name = "PLAYER ONE";
  game.Player2Name = "PLAYER TWO";
  SetInitialPosition(game);
  return game;
}

// Builds a string from numbers, so that zero bytes and values above 127 can be written plainly:
// Bytes({255, 255}) is the stored form of -1.
std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int value : values) bytes += static_cast<char>(value);
  return bytes;
}

TEST(GameRecordTest, ResetGivesTheEmptyGame) {
  // Fields are given other values first, so that the checks see the reset at work and not the
  // defaults of a new record.
  GameRecord game;
  game.Player1Name = "SOMEONE";
  game.Turn = 2;
  game.board.at(3, 3) = kWhiteKing;
  game.Reserved = 'Y';
  ResetGameRecord(game);
  EXPECT_EQ(game.Player1Name, "**");
  EXPECT_EQ(game.Player2Name, "**");
  EXPECT_EQ(game.Player1Message, "**");
  EXPECT_EQ(game.Player2Message, "**");
  EXPECT_EQ(game.LastMoveTime, "**");
  EXPECT_EQ(game.Turn, 0);
  // The piece counts start at 12 although the board is empty; the two agree only once
  // SetInitialPosition has run.
  EXPECT_EQ(game.Player1Pieces, 12);
  EXPECT_EQ(game.Player2Pieces, 12);
  EXPECT_EQ(game.GameOver, 0);
  EXPECT_EQ(game.MoveCount, 0);
  EXPECT_EQ(game.Reserved, ' ');
  EXPECT_EQ(game.board, Board{});
}

TEST(GameRecordTest, InitialPositionHasTwelveMenASide) {
  GameRecord game = InitialGame();
  const char* white[] = {"H0", "H2", "H4", "H6", "G1", "G3", "G5", "G7", "F0", "F2", "F4", "F6"};
  const char* blue[] = {"C1", "C3", "C5", "C7", "B0", "B2", "B4", "B6", "A1", "A3", "A5", "A7"};
  Board expected;
  // The digit is the column and the letter counts down from H, whose character code is 72: H0 is
  // at(0, 0), and C1 is at(1, 5) because 72 - 67 = 5.
  for (const char* square : white) expected.at(square[1] - '0', 72 - square[0]) = kWhiteMan;
  for (const char* square : blue) expected.at(square[1] - '0', 72 - square[0]) = kBlueMan;
  EXPECT_EQ(game.board, expected);
}

// The offsets used here follow from the layout: names at 0 and 25, Reserved at 50, five 16-bit
// integers from 51, messages of 78 bytes at 61 and 139, LastMoveTime at 217 and 64 squares of 2
// bytes from 234, which ends at 362.
TEST(GameRecordTest, SavedInitialGameHasItsBytesAndReadsBack) {
  GameRecord game = InitialGame();
  std::string bytes = PackGameRecord(game);
  ASSERT_EQ(bytes.size(), kGameRecordSize);
  // H0 (column 0, row 0) is a white man, B0 (column 0, row 6) a blue man.
  EXPECT_EQ(bytes.substr(234, 2), Bytes({1, 0}));
  // Squares are stored column by column, 2 bytes each, so column 0, row 6 is at 234 + 2 * 6 = 246.
  // A blue man is -1, stored as FF FF.
  EXPECT_EQ(bytes.substr(246, 2), Bytes({255, 255}));
  EXPECT_EQ(bytes.substr(0, 25), "PLAYER ONE" + std::string(15, ' '));
  // In order: Reserved, Turn 0, both piece counts 12, GameOver 0 and MoveCount 0, with the low
  // byte of each integer first.
  EXPECT_EQ(bytes.substr(50, 11), Bytes({' ', 0, 0, 12, 0, 12, 0, 0, 0, 0, 0}));
  EXPECT_EQ(bytes.substr(61, 78), "**" + std::string(76, ' '));
  EXPECT_EQ(bytes.substr(217, 17), "**" + std::string(15, ' '));

  Result<GameRecord> read = UnpackGameRecord(bytes);
  ASSERT_TRUE(read.ok()) << read.error().detail;
  EXPECT_EQ(*read, game);
}

TEST(GameRecordTest, FieldEdgeCasesRoundTrip) {
  // Each row changes a fresh initial game and then checks both the record read back and the raw
  // bytes. The lambdas capture nothing, which lets them convert to plain function pointers.
  struct Row {
    const char* name;
    void (*change)(GameRecord&);
    void (*expect)(const GameRecord& read, const std::string& bytes);
  } rows[] = {
      {"a 30-character name is cut to 25",
       [](GameRecord& g) { g.Player1Name = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234"; },
       [](const GameRecord& r, const std::string& b) {
         EXPECT_EQ(r.Player1Name, "ABCDEFGHIJKLMNOPQRSTUVWXY");
         EXPECT_EQ(b.substr(25, 10), "PLAYER TWO");  // the next field starts right after
       }},
      {"an empty Player2Name is written as **", [](GameRecord& g) { g.Player2Name = ""; },
       [](const GameRecord& r, const std::string& b) {
         // The stars are put in when the record is packed, so an empty name does not survive a
         // round trip; an empty message does.
         EXPECT_EQ(r.Player2Name, "**");
         EXPECT_EQ(b.substr(25, 25), "**" + std::string(23, ' '));
       }},
      {"a Reserved byte other than a space is kept", [](GameRecord& g) { g.Reserved = 'Y'; },
       [](const GameRecord& r, const std::string& b) {
         EXPECT_EQ(r.Reserved, 'Y');
         EXPECT_EQ(b[50], 'Y');
       }},
      {"a long message is cut to 78, an empty one reads back empty",
       [](GameRecord& g) {
         g.Player1Message = std::string(80, 'm');
         g.Player2Message = "";
       },
       [](const GameRecord& r, const std::string&) {
         EXPECT_EQ(r.Player1Message, std::string(78, 'm'));
         EXPECT_EQ(r.Player2Message, "");
       }},
      {"LastMoveTime is cut to 17", [](GameRecord& g) { g.LastMoveTime = "12-20-26 10:00:00 PM"; },
       [](const GameRecord& r, const std::string&) {
         EXPECT_EQ(r.LastMoveTime, "12-20-26 10:00:00");
       }},
      {"integers are little-endian and signed",
       [](GameRecord& g) {
         g.Turn = 4;
         g.GameOver = 1;
         g.MoveCount = 300;
         g.board.at(7, 7) = kBlueKing;
       },
       [](const GameRecord& r, const std::string& b) {
         EXPECT_EQ(b.substr(51, 2), Bytes({4, 0}));
         // 300 = 1 * 256 + 44, so the low byte 44 comes first.
         EXPECT_EQ(b.substr(59, 2), Bytes({44, 1}));
         // Column 7, row 7 is the last square: 234 + 2 * (7 * 8 + 7) = 360. A blue king is -2,
         // stored as FE FF.
         EXPECT_EQ(b.substr(360, 2), Bytes({254, 255}));
         EXPECT_EQ(r.MoveCount, 300);
         EXPECT_EQ(r.board.at(7, 7), kBlueKing);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    GameRecord game = InitialGame();
    row.change(game);
    std::string bytes = PackGameRecord(game);
    ASSERT_EQ(bytes.size(), kGameRecordSize);
    Result<GameRecord> read = UnpackGameRecord(bytes);
    ASSERT_TRUE(read.ok()) << read.error().detail;
    row.expect(*read, bytes);
  }
}

TEST(GameRecordTest, BlankNameFieldLoadsEmptyAndSavesAsStars) {
  std::string bytes = PackGameRecord(InitialGame());
  // Packing never leaves a name blank, so the blank field has to be written into the bytes by
  // hand. Loading keeps it empty, and only the next save turns it into stars.
  bytes.replace(25, 25, std::string(25, ' '));
  Result<GameRecord> read = UnpackGameRecord(bytes);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read->Player2Name, "");
  EXPECT_EQ(PackGameRecord(*read).substr(25, 25), "**" + std::string(23, ' '));
}

TEST(GameRecordTest, EveryTruncationIsRefusedAsDamaged) {
  std::string bytes = PackGameRecord(InitialGame());
  // Runs from 0 to 361 bytes, so a record that lacks just the last byte of square A7 is refused
  // too.
  for (std::size_t length = 0; length < kGameRecordSize; ++length) {
    SCOPED_TRACE(length);
    Result<GameRecord> read = UnpackGameRecord(std::string_view(bytes).substr(0, length));
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.number(), kDamagedFile);
  }
}

TEST(GameRecordTest, BadValuesAreRefusedAsDamaged) {
  // Each row overwrites one 16-bit integer of a good record, low byte first. FD FF reads as -3,
  // and 0, 1 as 256, whose low byte is zero, so a check of that byte alone would miss it. The rows
  // marked false lie on the edge of what is allowed.
  struct Row {
    std::size_t offset;
    int low;
    int high;
    bool damaged;
  } rows[] = {
      {234, 3, 0, true},        // square H0 = 3
      {360, 0xFD, 0xFF, true},  // square A7 = -3
      {300, 0, 1, true},        // a square = 256
      {234, 2, 0, false},       // a white king is fine
      {51, 3, 0, true},         // Turn 3
      {51, 5, 0, true},         // Turn 5
      {51, 0xFF, 0xFF, true},   // Turn -1
      {51, 4, 0, false},        // Turn 4: given up
      {53, 13, 0, true},        // Player1Pieces 13
      {55, 0xFF, 0xFF, true},   // Player2Pieces -1
      {55, 0, 0, false},        // Player2Pieces 0: won
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message()
                 << "offset " << row.offset << " = " << row.low << "," << row.high);
    std::string bytes = PackGameRecord(InitialGame());
    bytes[row.offset] = static_cast<char>(row.low);
    bytes[row.offset + 1] = static_cast<char>(row.high);
    Result<GameRecord> read = UnpackGameRecord(bytes);
    EXPECT_EQ(read.ok(), !row.damaged);
    if (row.damaged) {
      EXPECT_EQ(read.number(), kDamagedFile);
    }
  }
}

// The maintenance run lists and indexes such a record by its fields and names what is odd.
TEST(GameRecordTest, ValuesTheDoorNeverWritesAreReadAsTheyStandAndNamed) {
  struct Row {
    std::vector<std::pair<std::size_t, int16_t>> values;  // offset, value
    std::string odd;
  } rows[] = {
      {{}, ""},
      {{{51, 3}}, "Turn 3"},
      {{{51, -1}, {53, 13}}, "Turn -1, Player1Pieces 13"},
      {{{55, 40}}, "Player2Pieces 40"},
      {{{234, 3}}, "square H0 = 3"},
      {{{360, -3}, {300, 256}}, "2 squares out of range (first G4 = 256)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.odd);
    std::string bytes = PackGameRecord(InitialGame());
    // Splits the value into its two stored bytes, low byte first: -3 becomes FD FF.
    for (auto [offset, value] : row.values) {
      bytes[offset] = static_cast<char>(value & 0xFF);
      bytes[offset + 1] = static_cast<char>((value >> 8) & 0xFF);
    }
    Result<GameRecord> fields = UnpackRecordFields(bytes);
    ASSERT_TRUE(fields.ok());
    // Squares are named in the order they are stored, not the order of the row: offset 300 comes
    // before 360, and (300 - 234) / 2 = 33 is column 4, row 1, which is G4.
    EXPECT_EQ(OddRecordValues(*fields), row.odd);
    // Odd values go back out unchanged, with no clamping on either way.
    EXPECT_EQ(PackGameRecord(*fields), bytes);
    // The strict reader has to refuse exactly the records for which OddRecordValues has something
    // to say; a range changed in one must be changed in the other.
    EXPECT_EQ(UnpackGameRecord(bytes).ok(), row.odd.empty());
  }
  // Reading the fields as they stand still needs the full length: 361 bytes is one short.
  EXPECT_EQ(UnpackRecordFields(PackGameRecord(InitialGame()).substr(0, 361)).number(),
            kDamagedFile);
}

// A side number read from a file or a packet: 1 and 2 name the players, every other number none,
// which reads as WHITE and has player 1 for its other side, as such a number always did.
TEST(GameRecordTest, SideNumbersBecomeSidesAndOthersNone) {
  const struct {
    int number;
    PlayerSide side;
    const char* name;
    PlayerSide other;
  } cases[] = {
      {1, kPlayer1Side, "WHITE", kPlayer2Side}, {2, kPlayer2Side, "BLUE", kPlayer1Side},
      {0, kNoSide, "WHITE", kPlayer1Side},      {3, kNoSide, "WHITE", kPlayer1Side},
      {4, kNoSide, "WHITE", kPlayer1Side},      {-1, kNoSide, "WHITE", kPlayer1Side},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    const PlayerSide side = SideFromNumber(c.number);
    EXPECT_EQ(side, c.side);
    // Compares the text, since SideName gives a C string and comparing pointers would prove
    // nothing.
    EXPECT_STREQ(SideName(side), c.name);
    EXPECT_EQ(OtherSide(side), c.other);
  }
}

class GameFileTest : public ::testing::Test {
 protected:
  // Writes the bytes straight into the directory, without OpenGameFile and its locks. Only 7 and
  // 100 are usable: any other number would land in MARVOLEN.100.
  void WriteGame(int number, const GameRecord& game) {
    dir.Write(number == 7 ? "MARVOLEN.007" : "MARVOLEN.100", PackGameRecord(game));
  }
  TempDir dir;
  std::unique_ptr<FileSystem> files = MakePosixFileSystem(dir.path());
};

TEST_F(GameFileTest, SaveAndLoadThroughTheFile) {
  GameRecord game = InitialGame();
  game.Reserved = 'Y';
  {
    // The block ends this GameFile before the bytes are read and the game is opened again for
    // play.
    Result<GameFile> file = OpenGameFile(*files, 100, GamePurpose::kCreate);
    ASSERT_TRUE(file.ok()) << file.error().detail;
    EXPECT_EQ(file->name(), "MARVOLEN.100");
    ASSERT_TRUE(SaveGameRecord(*file, game).ok());
  }
  EXPECT_EQ(dir.Read("MARVOLEN.100"), PackGameRecord(game));
  Result<GameFile> file = OpenGameFile(*files, 100, GamePurpose::kPlay);
  ASSERT_TRUE(file.ok());
  Result<GameRecord> read = LoadGameRecord(*file);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(*read, game);
}

TEST_F(GameFileTest, CreateNeverTruncatesALongerFile) {
  std::string longer = PackGameRecord(InitialGame()) + "TAIL";
  dir.Write("MARVOLEN.007", longer);
  // Opening for kCreate leaves existing content alone, even the four bytes past the end of a
  // record.
  Result<GameFile> file = OpenGameFile(*files, 7, GamePurpose::kCreate);
  ASSERT_TRUE(file.ok());
  EXPECT_EQ(dir.Read("MARVOLEN.007"), longer);
}

TEST_F(GameFileTest, MissingFileIsNotFoundAndNotCreated) {
  for (GamePurpose purpose : {GamePurpose::kPlay, GamePurpose::kView}) {
    Result<GameFile> file = OpenGameFile(*files, 7, purpose);
    EXPECT_EQ(file.number(), kFileNotFound);
    EXPECT_FALSE(dir.Exists("MARVOLEN.007"));
  }
}

TEST_F(GameFileTest, DamagedFileLoadNamesTheFile) {
  // 300 of the 362 bytes. The open still succeeds, because the length is judged only when the
  // record is loaded.
  dir.Write("MARVOLEN.007", PackGameRecord(InitialGame()).substr(0, 300));
  Result<GameFile> file = OpenGameFile(*files, 7, GamePurpose::kView);
  ASSERT_TRUE(file.ok());
  Result<GameRecord> read = LoadGameRecord(*file);
  EXPECT_EQ(read.number(), kDamagedFile);
  EXPECT_THAT(read.error().detail, HasSubstr("MARVOLEN.007"));
}

TEST_F(GameFileTest, AGameHeldForPlayKeepsOtherNodesOut) {
  WriteGame(7, InitialGame());
  std::unique_ptr<FileSystem> other_node = MakePosixFileSystem(dir.path());
  Result<GameFile> held = OpenGameFile(*files, 7, GamePurpose::kPlay);
  ASSERT_TRUE(held.ok());
  for (GamePurpose purpose : {GamePurpose::kView, GamePurpose::kPlay, GamePurpose::kCreate}) {
    // While a game is open for play even a viewer is refused, and at once, with an error instead
    // of a wait.
    EXPECT_EQ(OpenGameFile(*other_node, 7, purpose).number(), kPermissionDenied);
  }
  // Another game is free.
  WriteGame(100, InitialGame());
  EXPECT_TRUE(OpenGameFile(*other_node, 100, GamePurpose::kPlay).ok());

  // Gives the game up while held itself is still in scope; without this the view below would be
  // refused as well.
  held->Close();
  Result<GameFile> view = OpenGameFile(*other_node, 7, GamePurpose::kView);
  ASSERT_TRUE(view.ok());
  EXPECT_TRUE(LoadGameRecord(*view).ok());
  // Viewers share; a player waits for them.
  EXPECT_TRUE(OpenGameFile(*files, 7, GamePurpose::kView).ok());
  // The viewer opened in the statement before was a temporary and is already gone, so it is the
  // other node's view that keeps the player out.
  EXPECT_EQ(OpenGameFile(*files, 7, GamePurpose::kPlay).number(), kPermissionDenied);
}

}  // namespace
}  // namespace marvolen
