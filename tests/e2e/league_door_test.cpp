// League play at the real marvo34: a game begun and offered to the league, and a move in a league
// game, each leaving its signed packet in the link's filebox, read back as the other board reads
// it.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "common/day_count.h"
#include "common/game_file_name.h"
#include "game/game_ending.h"
#include "game/game_index.h"
#include "game/game_record.h"
#include "interbbs/league_file.h"
#include "interbbs/packet.h"
#include "platform/clock.h"
#include "tests/support/board_picture.h"
#include "tests/support/config_text.h"
#include "tests/support/door_call.h"
#include "tests/support/door_process.h"
#include "tests/support/lobby_files.h"
#include "tests/support/temp_dir.h"

namespace marvolen {
namespace {

using ::testing::HasSubstr;

using testing::CallAtPrompt;
using testing::TempDir;

constexpr FtnAddress kNear{21, 1, 101};
constexpr FtnAddress kFar{21, 1, 102};
const std::string kSecret = "near-far-league-secret";

void WriteBoard(const TempDir& dir) {
  dir.Write("MARVOLEN.CFG", testing::ConfigText{.bbs_name = "Near BBS"}.Text());
  dir.Write("MARVOLEN.INI",
            "[interbbs]\r\nleague = DRAUGHTNET\r\naddress = 21:1/101\r\n"
            "link = 21:1/102 " +
                kSecret + "\r\noutbound = " + dir.File("out") + "\r\ninbound = " + dir.File("in") +
                "\r\n");
  std::filesystem::create_directories(dir.File("out/21.1.102"));
  std::filesystem::create_directories(dir.File("in"));
}

// The packets in Far BBS's filebox, each read as Far BBS reads it.
std::vector<Packet> FarPackets(const TempDir& dir) {
  InterBbsSettings far;
  far.league = "DRAUGHTNET";
  far.address = kFar;
  far.links = {{kNear, kSecret}};
  std::vector<std::string> names;
  for (const auto& file : std::filesystem::directory_iterator(dir.File("out/21.1.102"))) {
    names.push_back(file.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  std::vector<Packet> packets;
  for (const std::string& name : names) {
    const PacketReading reading = ReadPacket(dir.Read("out/21.1.102/" + name), far);
    EXPECT_EQ(reading.refusal, PacketRefusal::kNone) << name;
    packets.push_back(reading.packet);
  }
  return packets;
}

TEST(LeagueDoorEndToEnd, AnOfferAndAMoveLeaveTheirPacketsForTheOtherBoard) {
  TempDir dir;
  WriteBoard(dir);
  // B, its key wait, Enter (yes) to the league question, the key wait after the offer.
  const std::string begun = CallAtPrompt(dir, "JOHN DOE", 1, "B\r\r\r\r");
  EXPECT_THAT(begun, HasSubstr("Offer it to the other boards of the DRAUGHTNET league as well "
                               "(Y/n) ?"));
  EXPECT_THAT(begun, HasSubstr("Your game has been offered to the league."));
  std::vector<Packet> packets = FarPackets(dir);
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0].op, PacketOp::kOffer);
  EXPECT_EQ(packets[0].game, (LeagueGameId{kNear, 1}));
  EXPECT_EQ(packets[0].player, "JOHN DOE");
  EXPECT_EQ(packets[0].board, "Near BBS");
  std::filesystem::remove_all(dir.File("out/21.1.102"));
  std::filesystem::create_directories(dir.File("out/21.1.102"));

  // As the toss leaves it once BOB of Far BBS has joined.
  dir.Write(GameFileName(1), PackGameRecord(testing::GameInPlay("JOHN DOE", "BOB")));
  dir.Write(kIndexFileName, PackIndexEntry(IndexEntry{"JOHN DOE", "BOB", "PL1", "0", 2}));
  std::unique_ptr<FileSystem> files = MakePosixFileSystem(dir.path());
  Result<std::optional<LeagueGame>> league = ReadLeagueGame(*files, 1, "JOHN DOE");
  ASSERT_TRUE(league.ok() && league->has_value());
  LeagueGame playing = **league;
  playing.state = LeagueState::kPlaying;
  playing.remote_side = 2;
  playing.remote_player = "BOB";
  playing.remote_board = "Far BBS";
  playing.remote_address = kFar;
  ASSERT_TRUE(WriteLeagueGame(*files, 1, playing).ok());

  const std::string moved = CallAtPrompt(dir, "JOHN DOE", 1, "M\r1\rF2-E3\r\r\r");
  EXPECT_THAT(moved, HasSubstr("BLUE: BOB@Far BBS Home=Top"));
  EXPECT_THAT(moved, HasSubstr("Your move has been sent to BOB@Far BBS."));
  packets = FarPackets(dir);
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0].op, PacketOp::kTurn);
  EXPECT_EQ(packets[0].seq, 2u);
  EXPECT_EQ(packets[0].path, "F2-E3");
  Result<GameRecord> saved = UnpackGameRecord(dir.Read(GameFileName(1)));
  ASSERT_TRUE(saved.ok());
  EXPECT_EQ(packets[0].digest, RecordDigest(*saved));
}

// `mvkill --toss FOLDER`, the real process; its exit status.
int RunToss(const std::string& folder) {
  const pid_t child = ::fork();
  if (child == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    ::execl(testing::kMvkillProgram, testing::kMvkillProgram, "--toss", folder.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A board's folder: its name and address, a link to the other board with its filebox, and its
// inbound.
void WriteLinkedBoard(const TempDir& dir, const std::string& name, const FtnAddress& self,
                      const FtnAddress& other) {
  dir.Write("MARVOLEN.CFG", testing::ConfigText{.bbs_name = name}.Text());
  dir.Write("MARVOLEN.INI",
            "[interbbs]\r\nleague = DRAUGHTNET\r\naddress = " + FtnAddressText(self) +
                "\r\nlink = " + FtnAddressText(other) + " " + kSecret +
                "\r\noutbound = " + dir.File("out") + "\r\ninbound = " + dir.File("in") + "\r\n");
  std::filesystem::create_directories(dir.File("out/" + std::to_string(other.zone) + "." +
                                               std::to_string(other.net) + "." +
                                               std::to_string(other.node)));
  std::filesystem::create_directories(dir.File("in"));
}

// What binkd does between two sessions: every packet waiting in `from`'s filebox for `to` moves
// to `to`'s inbound; then `to` tosses. Returns how many packets went.
int CarryAndToss(const TempDir& from, const FtnAddress& to_address, const TempDir& to) {
  const std::string box =
      from.File("out/" + std::to_string(to_address.zone) + "." + std::to_string(to_address.net) +
                "." + std::to_string(to_address.node));
  int carried = 0;
  for (const auto& file : std::filesystem::directory_iterator(box)) {
    const std::string name = file.path().filename().string();
    if (name[0] == '.') continue;
    std::filesystem::rename(file.path(), to.File("in/" + name));
    ++carried;
  }
  EXPECT_EQ(RunToss(to.path()), 0);
  return carried;
}

GameRecord RecordOf(const TempDir& dir, int number) {
  Result<GameRecord> game = UnpackGameRecord(dir.Read(GameFileName(number)));
  EXPECT_TRUE(game.ok()) << GameFileName(number);
  return game.ok() ? *game : GameRecord{};
}

// Two boards' folders, the packets carried between them as binkd would and tossed by the real
// mvkill: JOHN DOE of Near BBS offers a game, BOB of Far BBS joins it, each moves once on his own
// board and BOB gives up; both records end the same, each scoreboard has the result.
TEST(LeagueDoorEndToEnd, TwoBoardsPlayAGameThroughTheDoorAndTheToss) {
  TempDir near_board;
  TempDir far_board;
  WriteLinkedBoard(near_board, "Near BBS", kNear, kFar);
  WriteLinkedBoard(far_board, "Far BBS", kFar, kNear);

  CallAtPrompt(near_board, "JOHN DOE", 1, "B\r\r\r\r");
  EXPECT_EQ(CarryAndToss(near_board, kFar, far_board), 1);  // the offer

  const std::string joined = CallAtPrompt(far_board, "BOB", 1, "J\ry\r\r");
  EXPECT_THAT(joined, HasSubstr("Join Game [ 1 ] against (JOHN DOE@Near BBS)  [Y]/N/Q ? y"));
  EXPECT_THAT(joined, HasSubstr("Your join has been sent to the home board of JOHN DOE@Near BBS."));
  EXPECT_EQ(CarryAndToss(far_board, kNear, near_board), 1);  // the join
  EXPECT_EQ(RecordOf(near_board, 1).Player2Name, "BOB");
  EXPECT_EQ(RecordOf(near_board, 1).Turn, kTurnPlayer1);
  EXPECT_EQ(CarryAndToss(near_board, kFar, far_board), 1);  // the home board's joined
  EXPECT_EQ(RecordOf(far_board, 1).Turn, kTurnPlayer1);

  const std::string white = CallAtPrompt(near_board, "JOHN DOE", 1, "M\r1\rF2-E3\r\r\r");
  EXPECT_THAT(white, HasSubstr("Your move has been sent to BOB@Far BBS."));
  EXPECT_EQ(CarryAndToss(near_board, kFar, far_board), 1);
  EXPECT_EQ(RecordOf(far_board, 1).MoveCount, 1);

  const std::string blue = CallAtPrompt(far_board, "BOB", 1, "M\r1\rC3-D4\r\r\r");
  EXPECT_THAT(blue, HasSubstr("WHITE: JOHN DOE@Near BBS Home=Bottom"));
  EXPECT_THAT(blue, HasSubstr("Your move has been sent to JOHN DOE@Near BBS."));
  EXPECT_EQ(CarryAndToss(far_board, kNear, near_board), 1);

  const GameRecord home = RecordOf(near_board, 1);
  const GameRecord replica = RecordOf(far_board, 1);
  EXPECT_EQ(home.MoveCount, 2);
  EXPECT_EQ(home.Turn, kTurnPlayer1);
  EXPECT_EQ(PlayStateDigest(home), PlayStateDigest(replica));
  EXPECT_THAT(CallAtPrompt(near_board, "JOHN DOE", 1, "L\r\r"),
              HasSubstr("  1 JOHN DOE                      BOB@Far BBS                   PL1"));
  EXPECT_THAT(CallAtPrompt(far_board, "BOB", 1, "L\r\r"),
              HasSubstr("  1 JOHN DOE@Near BBS             BOB                           PL1"));

  // BOB gives up on his board; each Hall of Fame names the other board's player with his board.
  const std::string gave_up = CallAtPrompt(far_board, "BOB", 1, "M\r1\rG\ry\r\r");
  EXPECT_THAT(gave_up, HasSubstr("Your give-up has been sent to JOHN DOE@Near BBS."));
  EXPECT_EQ(CarryAndToss(far_board, kNear, near_board), 1);
  EXPECT_EQ(RecordOf(near_board, 1).Turn, kTurnGivenUp);
  EXPECT_EQ(PlayStateDigest(RecordOf(near_board, 1)), PlayStateDigest(RecordOf(far_board, 1)));
  EXPECT_THAT(far_board.Read("MARVOLEN.SCR"),
              HasSubstr("JOHN DOE@Near BBS won the game Vs. BOB by default on "));
  EXPECT_THAT(near_board.Read("MARVOLEN.SCR"),
              HasSubstr("JOHN DOE won the game Vs. BOB@Far BBS by default on "));
  EXPECT_TRUE(std::filesystem::is_empty(near_board.File("in")));
  EXPECT_TRUE(std::filesystem::is_empty(far_board.File("in")));
}

// The two boards' records of one league game, compared byte for byte after every step that sent a
// packet (the records' LastMoveTime aside: each board stamps its own time): a message left before
// anybody joined, the join, moves with messages and without, a message alone, messages read (which
// clears the reader's own slot), and a give-up after reading one.
TEST(LeagueDoorEndToEnd, BothBoardsHoldTheSameRecordAfterEveryStep) {
  TempDir near_board;
  TempDir far_board;
  WriteLinkedBoard(near_board, "Near BBS", kNear, kFar);
  WriteLinkedBoard(far_board, "Far BBS", kFar, kNear);
  const auto same_records = [&](const std::string& step) {
    SCOPED_TRACE(step);
    GameRecord home = RecordOf(near_board, 1);
    GameRecord replica = RecordOf(far_board, 1);
    home.LastMoveTime = replica.LastMoveTime = "";
    EXPECT_EQ(PackGameRecord(home), PackGameRecord(replica));
    EXPECT_EQ(home.Player1Message, replica.Player1Message);
    EXPECT_EQ(home.Player2Message, replica.Player2Message);
  };
  const struct {
    const char* step;
    bool near_caller;  // JOHN DOE of Near BBS, else BOB of Far BBS
    const char* keys;
    int packets;             // carried to the other board and tossed there
    bool held_back = false;  // carried after the next step's, which cross them
  } steps[] = {
      {"JOHN DOE offers a game", true, "B\r\r\r\r", 1},
      {"JOHN DOE leaves a message before anybody joined", true, "M\r1\rL\rWelcome, whoever\r\r\r",
       0},
      {"BOB joins", false, "J\ry\r\r", 1},
      {"JOHN DOE moves with a message", true, "M\r1\rL\rYour move, Bob\r\rF2-E3\r\r\r", 1},
      {"BOB reads it, answers and moves", false, "M\r1\ry\rThanks, John\r\rC3-D4\r\r\r", 1},
      // BOB's slot, cleared, and JOHN DOE's move cross on their way: his digest has BOB's slot
      // as it was.
      {"BOB reads it again and leaves", false, "M\r1\rn\r\r\r", 1, true},
      {"JOHN DOE moves without a message, crossing BOB's", true, "M\r1\rF0-E1\r\r\r", 1},
      {"BOB moves with a message", false, "M\r1\rL\rGood game\r\rC1-D2\r\r\r", 1},
      {"JOHN DOE reads it and answers without moving", true, "M\r1\ry\rThanks, Bob\r\r\r\r", 1},
      {"BOB reads it and gives up", false, "M\r1\rn\rG\ry\r\r", 1},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    const TempDir& board = s.near_caller ? near_board : far_board;
    const TempDir& other = s.near_caller ? far_board : near_board;
    const std::string seen = CallAtPrompt(board, s.near_caller ? "JOHN DOE" : "BOB", 1, s.keys);
    if (s.held_back) continue;
    EXPECT_EQ(CarryAndToss(board, s.near_caller ? kFar : kNear, other), s.packets) << seen;
    if (std::string(s.step) == "BOB joins") {
      EXPECT_EQ(CarryAndToss(near_board, kFar, far_board), 1);  // the home board's joined
    }
    if (std::string(s.step).ends_with("crossing BOB's")) {
      EXPECT_EQ(CarryAndToss(far_board, kNear, near_board), 1);  // BOB's cleared slot
    }
    // A message left before anybody joined stays the home board's until its `joined` goes out;
    // a packet held back is compared once it has arrived.
    if (s.packets > 0) same_records(s.step);
    if (::testing::Test::HasFailure()) break;
  }
  EXPECT_EQ(RecordOf(near_board, 1).Turn, kTurnGivenUp);
  EXPECT_EQ(RecordOf(near_board, 1).Player2Message, "**");
}

// A league game is played under its home board's rules: Near BBS allows draw offers and Far BBS
// does not, yet both of its players may offer one. An offer declined, then one accepted: both
// records equal after every step, both boards' ending files, index entries and Halls of Fame say
// the game is drawn.
TEST(LeagueDoorEndToEnd, ADrawFollowsTheHomeBoardsRulesAndEndsAlikeOnBothBoards) {
  TempDir near_board;
  TempDir far_board;
  WriteLinkedBoard(near_board, "Near BBS", kNear, kFar);
  WriteLinkedBoard(far_board, "Far BBS", kFar, kNear);
  near_board.Write("MARVOLEN.INI",
                   near_board.Read("MARVOLEN.INI") + "[rules]\r\ndraw_offers = yes\r\n");
  const struct {
    const char* step;
    bool near_caller;
    const char* keys;
    const char* seen;  // a line the caller sees
  } steps[] = {
      {"JOHN DOE offers a game", true, "B\r\r\r\r", "offered to the league"},
      {"BOB joins", false, "J\ry\r\r", "Your join has been sent"},
      {"JOHN DOE moves", true, "M\r1\rF2-E3\r\r\r", "Your move has been sent"},
      {"BOB offers a draw", false, "M\r1\rD\ry\r\r\r",
       "Your draw offer has been sent to JOHN DOE@Near BBS."},
      {"JOHN DOE declines it", true, "M\r1\rn\r\r\r\r",
       "BOB@Far BBS offers a draw.  Accept (y/N) ? n"},
      {"BOB is told and moves", false, "M\r1\r\rC3-D4\r\r\r", "Your draw offer was declined."},
      {"JOHN DOE offers a draw", true, "M\r1\rD\ry\r\r\r", "Your draw offer has been sent"},
      {"BOB accepts it", false, "M\r1\ry\r\r\r\r", "The game is drawn by agreement."},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    const TempDir& board = s.near_caller ? near_board : far_board;
    const TempDir& other = s.near_caller ? far_board : near_board;
    const std::string seen = CallAtPrompt(board, s.near_caller ? "JOHN DOE" : "BOB", 1, s.keys);
    EXPECT_THAT(seen, HasSubstr(s.seen));
    EXPECT_EQ(CarryAndToss(board, s.near_caller ? kFar : kNear, other), 1) << seen;
    if (std::string(s.step) == "BOB joins") {
      EXPECT_EQ(CarryAndToss(near_board, kFar, far_board), 1);  // the home board's joined
    }
    GameRecord home = RecordOf(near_board, 1);
    GameRecord replica = RecordOf(far_board, 1);
    home.LastMoveTime = replica.LastMoveTime = "";
    EXPECT_EQ(PackGameRecord(home), PackGameRecord(replica));
    if (::testing::Test::HasFailure()) break;
  }
  for (const TempDir* board : {&near_board, &far_board}) {
    SCOPED_TRACE(board == &near_board ? "Near BBS" : "Far BBS");
    const GameRecord record = RecordOf(*board, 1);
    EXPECT_EQ(record.GameOver, 1);
    std::unique_ptr<FileSystem> files = MakePosixFileSystem(board->path());
    Result<GameEnding> ending = LoadEnding(*files, 1, record);
    ASSERT_TRUE(ending.ok());
    EXPECT_EQ(ending->Result, GameResult::kDrawn);
    GameTable table;
    ASSERT_TRUE(LoadGameIndex(*files, table).ok());
    EXPECT_EQ(table.entry(1).NextCode, kDrawnCode);
  }
  EXPECT_THAT(near_board.Read("MARVOLEN.SCR"), HasSubstr("JOHN DOE and BOB@Far BBS agreed a draw"));
  EXPECT_THAT(far_board.Read("MARVOLEN.SCR"), HasSubstr("JOHN DOE@Near BBS and BOB agreed a draw"));
}

// The lines of `text` that hold `part`.
int LinesWith(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// A league game is played under its home board's no_move_loses (Near BBS has it, Far BBS not):
// a move on the home board that leaves the other side no legal move wins there and, replayed by
// the other board's toss, there too; a game whose side to move on the other board is already
// blocked (a turn saved unwon) ends as that side opens it, and its `giveup` ends it alike at
// home. Each time both records end equal byte for byte (their times aside), both index entries
// say W-1, and each Hall of Fame has the one win line, naming the other board's player with it.
TEST(LeagueDoorEndToEnd, ASideLeftWithNoLegalMoveLosesOnBothBoardsUnderTheHomeBoardsRule) {
  const struct {
    const char* what;
    std::vector<std::string> rows;
    int16_t turn;
    bool near_caller;
    const char* keys;
    const char* seen;
    int moves;  // on the win line
  } cases[] = {
      // G4-F5 closes the corner: BOB's king on H7 can neither step to G6 nor jump it.
      {"JOHN DOE's move boxes BOB's king in",
       {"........", "........", "........", "........", "........", "........", "....w.w.",
        ".......B"},
       kTurnPlayer1,
       true,
       "M\r1\rG4-F5\r\r\r\r",
       "Congratulations!  You just beat BOB@Far BBS!",
       9},
      // BOB's men on B0 and B4 are held by the edge and by JOHN DOE's men.
      {"BOB opens a game he has no move in",
       {"........", "b...b...", ".w.w.w..", "..w...w.", "........", "........", "........",
        "........"},
       kTurnPlayer2,
       false,
       "M\r1\r\r\r\r",
       "You have no legal move left, so JOHN DOE@Near BBS has won this game.",
       8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir near_board;
    TempDir far_board;
    WriteLinkedBoard(near_board, "Near BBS", kNear, kFar);
    WriteLinkedBoard(far_board, "Far BBS", kFar, kNear);
    near_board.Write("MARVOLEN.INI",
                     near_board.Read("MARVOLEN.INI") + "[rules]\r\nno_move_loses = yes\r\n");
    CallAtPrompt(near_board, "JOHN DOE", 1, "B\r\r\r\r");
    ASSERT_EQ(CarryAndToss(near_board, kFar, far_board), 1);  // the offer
    CallAtPrompt(far_board, "BOB", 1, "J\ry\r\r");
    ASSERT_EQ(CarryAndToss(far_board, kNear, near_board), 1);  // the join
    ASSERT_EQ(CarryAndToss(near_board, kFar, far_board), 1);   // the joined
    // The position, on both boards alike, as after nine moves.
    GameRecord position = RecordOf(near_board, 1);
    position.board = testing::Picture(c.rows);
    position.Player1Pieces = position.Player2Pieces = 0;
    for (int column = 0; column < 8; ++column) {
      for (int row = 0; row < 8; ++row) {
        const int16_t piece = position.board.at(column, row);
        if (piece > 0) ++position.Player1Pieces;
        if (piece < 0) ++position.Player2Pieces;
      }
    }
    position.Turn = c.turn;
    position.MoveCount = 9;
    testing::WriteGame(near_board, 1, position);
    testing::WriteGame(far_board, 1, position);

    const TempDir& board = c.near_caller ? near_board : far_board;
    const TempDir& other = c.near_caller ? far_board : near_board;
    const std::string seen = CallAtPrompt(board, c.near_caller ? "JOHN DOE" : "BOB", 1, c.keys);
    EXPECT_THAT(seen, HasSubstr(c.seen)) << seen;
    // The home board's caller's ending sends the game's result to every board too.
    EXPECT_EQ(CarryAndToss(board, c.near_caller ? kFar : kNear, other), c.near_caller ? 2 : 1)
        << seen;

    GameRecord home = RecordOf(near_board, 1);
    GameRecord replica = RecordOf(far_board, 1);
    EXPECT_EQ(home.GameOver, 1);
    home.LastMoveTime = replica.LastMoveTime = "";
    EXPECT_EQ(PackGameRecord(home), PackGameRecord(replica));
    char date[16];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(date, sizeof date, "%m-%d-%Y", &local);
    const std::string in_moves =
        std::string(" on ") + date + " in " + std::to_string(c.moves) + " moves!";
    const std::string near_scores = near_board.Read("MARVOLEN.SCR");
    const std::string far_scores = far_board.Read("MARVOLEN.SCR");
    EXPECT_EQ(LinesWith(near_scores, " beat "), 1) << near_scores;
    EXPECT_EQ(LinesWith(far_scores, " beat "), 1) << far_scores;
    EXPECT_THAT(near_scores, HasSubstr("JOHN DOE beat BOB@Far BBS" + in_moves + "\r\n"));
    EXPECT_THAT(far_scores, HasSubstr("JOHN DOE@Near BBS beat BOB" + in_moves + "\r\n"));
    for (const TempDir* each : {&near_board, &far_board}) {
      std::unique_ptr<FileSystem> files = MakePosixFileSystem(each->path());
      GameTable table;
      ASSERT_TRUE(LoadGameIndex(*files, table).ok());
      EXPECT_STREQ(table.entry(1).NextCode.c_str(), "W-1");
      Result<std::optional<LeagueGame>> league = ReadLeagueGame(*files, 1, "JOHN DOE");
      ASSERT_TRUE(league.ok() && league->has_value());
      EXPECT_TRUE((*league)->no_move_loses) << "the home board's rule, on both boards";
      EXPECT_EQ((*league)->state, LeagueState::kEnded);
    }
    EXPECT_TRUE(std::filesystem::is_empty(near_board.File("in")));
    EXPECT_TRUE(std::filesystem::is_empty(far_board.File("in")));
  }
}

// LastMoveTime `days` before today by the real clock, as the day count of the daily run reads it.
std::string MoveTimeDaysAgo(int days) {
  Date date = MakeSystemClock()->Now().date;
  for (; days > 0; --days) {
    if (--date.day == 0) {
      if (--date.month == 0) {
        date.month = 12;
        --date.year;
      }
      date.day = kMonthLengths[date.month - 1];
    }
  }
  return LastMoveText(date, "09:00:00");
}

void SetMoveTime(const TempDir& board, int number, const std::string& time) {
  GameRecord game = RecordOf(board, number);
  game.LastMoveTime = time;
  board.Write(GameFileName(number), PackGameRecord(game));
}

int RunDaily(const TempDir& board) {
  return testing::RunToEnd(board.path(), {testing::kMvkillProgram}).status;
}

// A league game's deadline and idle limit are its home board's, judged by the home board's daily
// run alone. Near BBS gives 3 days a move, Far BBS has no deadline of its own: BOB, who has not
// moved for 5 days, loses on time at Near's daily run, and Far learns it by the packet (which
// waits in Near's filebox until it is carried, as when Far's binkd is down); Far's own daily run
// never ends the game. A game nobody has moved in for 46 days goes from Near at its daily run,
// and from Far the same day, at the daily run that tosses Near's `gone`.
TEST(LeagueDoorEndToEnd, TheHomeBoardAloneJudgesTheDeadlineAndTheIdleLimit) {
  TempDir near_board;
  TempDir far_board;
  WriteLinkedBoard(near_board, "Near BBS", kNear, kFar);
  WriteLinkedBoard(far_board, "Far BBS", kFar, kNear);
  // Game 1 is offered with no deadline, game 2 once Near gives 3 days a move.
  for (int game = 1; game <= 2; ++game) {
    if (game == 2) {
      near_board.Write("MARVOLEN.INI",
                       near_board.Read("MARVOLEN.INI") + "[rules]\r\ndays_per_move = 3\r\n");
    }
    CallAtPrompt(near_board, "JOHN DOE", 1, "B\r\r\r\r");
    EXPECT_EQ(CarryAndToss(near_board, kFar, far_board), 1);
    CallAtPrompt(far_board, "BOB", 1, "J\ry\r\r");
    EXPECT_EQ(CarryAndToss(far_board, kNear, near_board), 1);
    EXPECT_EQ(CarryAndToss(near_board, kFar, far_board), 1);
    CallAtPrompt(near_board, "JOHN DOE", 1, "M\r" + std::to_string(game) + "\rF2-E3\r\r\r");
    EXPECT_EQ(CarryAndToss(near_board, kFar, far_board), 1);
  }
  for (const TempDir* board : {&near_board, &far_board}) {
    SetMoveTime(*board, 1, MoveTimeDaysAgo(46));
    SetMoveTime(*board, 2, MoveTimeDaysAgo(5));
  }
  // Far's daily run first: both games are Near's to judge.
  ASSERT_EQ(RunDaily(far_board), 0);
  EXPECT_TRUE(far_board.Exists(GameFileName(2)));
  EXPECT_EQ(RecordOf(far_board, 2).GameOver, 0);
  EXPECT_EQ(RecordOf(far_board, 1).GameOver, 0);
  ASSERT_EQ(RunDaily(near_board), 0);
  // The idle game deleted, the other renumbered to 1 and lost on time by BOB.
  EXPECT_FALSE(near_board.Exists(GameFileName(2)));
  EXPECT_EQ(RecordOf(near_board, 1).GameOver, 1);
  EXPECT_THAT(near_board.Read("MARVOLEN.SCR"), HasSubstr("JOHN DOE beat BOB@Far BBS on time on "));
  // Near's three packets (the idle game gone, the loss on time and its result for the league)
  // reach Far, whose daily run tosses them first: the idle game deleted that same run, the other
  // lost on time alike.
  const std::string box = near_board.File("out/21.1.102");
  int carried = 0;
  for (const auto& file : std::filesystem::directory_iterator(box)) {
    std::filesystem::rename(file.path(), far_board.File("in/" + file.path().filename().string()));
    ++carried;
  }
  EXPECT_EQ(carried, 3);
  ASSERT_EQ(RunDaily(far_board), 0);
  EXPECT_FALSE(far_board.Exists(GameFileName(2)));
  GameRecord home = RecordOf(near_board, 1);
  GameRecord replica = RecordOf(far_board, 1);
  home.LastMoveTime = replica.LastMoveTime = "";
  EXPECT_EQ(PackGameRecord(home), PackGameRecord(replica));
  EXPECT_THAT(far_board.Read("MARVOLEN.SCR"), HasSubstr("JOHN DOE@Near BBS beat BOB on time on "));
  for (const TempDir* board : {&near_board, &far_board}) {
    std::unique_ptr<FileSystem> files = MakePosixFileSystem(board->path());
    GameTable table;
    ASSERT_TRUE(LoadGameIndex(*files, table).ok());
    EXPECT_EQ(table.count, 1);
    EXPECT_EQ(table.entry(1).NextCode, "W-1");
  }
  EXPECT_TRUE(std::filesystem::is_empty(far_board.File("in")));
}

// The line of `text` holding `part`, empty when none.
std::string LineWith(const std::string& text, const std::string& part) {
  const std::size_t at = text.find(part);
  if (at == std::string::npos) return "";
  const std::size_t start = text.rfind('\n', at);
  const std::size_t end = text.find('\n', at);
  return text.substr(start == std::string::npos ? 0 : start + 1,
                     end == std::string::npos ? std::string::npos : end - start);
}

// Whoever writes a board's bulletins and web page (the toss that applied a join, the door's Q, the
// daily run) names the other board's player alike, so a bulletin keeps its form from one writer
// to the next; the web page still finds the league game's board.
TEST(LeagueDoorEndToEnd, EveryWriterOfTheBulletinsNamesTheRemotePlayerAlike) {
  TempDir near_board;
  TempDir far_board;
  WriteLinkedBoard(near_board, "Near BBS", kNear, kFar);
  WriteLinkedBoard(far_board, "Far BBS", kFar, kNear);
  near_board.Write("MARVOLEN.CFG", testing::ConfigText{.bbs_name = "Near BBS",
                                                       .ascii_bulletin = "MVBULL.ASC",
                                                       .ansi_bulletin = "MVBULL.ANS"}
                                       .Text());
  near_board.Write("MARVOLEN.INI",
                   near_board.Read("MARVOLEN.INI") + "[web]\r\nhtml_bulletin = MVWEB.HTM\r\n");
  CallAtPrompt(near_board, "JOHN DOE", 1, "B\r\r\r\r");
  EXPECT_EQ(CarryAndToss(near_board, kFar, far_board), 1);
  CallAtPrompt(far_board, "BOB", 1, "J\ry\r\r");

  struct Written {
    std::string writer, ascii, ansi, web;
  };
  std::vector<Written> written;
  const auto keep = [&](const std::string& writer) {
    written.push_back({writer, LineWith(near_board.Read("MVBULL.ASC"), "BOB"),
                       LineWith(near_board.Read("MVBULL.ANS"), "BOB"),
                       near_board.Read("MVWEB.HTM")});
  };
  EXPECT_EQ(CarryAndToss(far_board, kNear, near_board), 1);  // the join, applied by the toss
  keep("mvkill --toss");
  testing::DoorProcess quitting(near_board.path(), "JOHN DOE", 1);
  quitting.Type("\r\r");
  ASSERT_TRUE(quitting.WaitFor(testing::kCommandPrompt)) << quitting.output();
  quitting.Type("Q\r");
  EXPECT_TRUE(quitting.WaitFor("Thank you for playing Marvolen")) << quitting.output();
  EXPECT_EQ(quitting.Finish(), 0);
  keep("the door's Q");
  ASSERT_EQ(testing::RunToEnd(near_board.path(), {testing::kMvkillProgram}).status, 0);
  keep("the daily run");

  for (const Written& each : written) {
    SCOPED_TRACE(each.writer);
    EXPECT_THAT(each.ascii, HasSubstr("  1 JOHN DOE                     BOB@Far BBS    "));
    EXPECT_EQ(each.ascii, written[0].ascii);
    EXPECT_THAT(each.ansi, HasSubstr("BOB@Far BBS"));
    EXPECT_EQ(each.ansi, written[0].ansi);
    EXPECT_THAT(each.web, HasSubstr("BOB@Far BBS <span class=\"note\">(top)</span>"));
    EXPECT_THAT(each.web, HasSubstr("data-game=\"1\""));
  }
}

// The sysop of the home board ends a league game with mvkill --end, each way he may decide:
// BOB of Far BBS wins by default by the give-up of JOHN DOE, this board's player; JOHN DOE wins
// by default, by the sysop's end of the game, as BOB's loss; or, with draw offers on, a draw.
// Far BBS's toss ends the game alike, with the same Hall of Fame line and the league's result.
// What the other board cannot take is refused: an end made on it, and a draw without draw offers.
TEST(LeagueDoorEndToEnd, TheHomeBoardsSysopEndsALeagueGameOnBothBoards) {
  const auto end = [](const TempDir& board, const std::string& winner) {
    return testing::RunToEnd(board.path(), {testing::kMvkillProgram, "--end", "1", winner});
  };
  // Game 1 offered by JOHN DOE at Near BBS, joined by BOB at Far BBS, JOHN DOE's first move
  // made: BOB is to move.
  const auto played = [](const TempDir& near_board, const TempDir& far_board, bool draws) {
    WriteLinkedBoard(near_board, "Near BBS", kNear, kFar);
    WriteLinkedBoard(far_board, "Far BBS", kFar, kNear);
    if (draws) {
      near_board.Write("MARVOLEN.INI",
                       near_board.Read("MARVOLEN.INI") + "[rules]\r\ndraw_offers = yes\r\n");
    }
    CallAtPrompt(near_board, "JOHN DOE", 1, "B\r\r\r\r");
    EXPECT_EQ(CarryAndToss(near_board, kFar, far_board), 1);
    CallAtPrompt(far_board, "BOB", 1, "J\ry\r\r");
    EXPECT_EQ(CarryAndToss(far_board, kNear, near_board), 1);
    EXPECT_EQ(CarryAndToss(near_board, kFar, far_board), 1);
    CallAtPrompt(near_board, "JOHN DOE", 1, "M\r1\rF2-E3\r\r\r");
    EXPECT_EQ(CarryAndToss(near_board, kFar, far_board), 1);
  };

  {
    TempDir near_board;
    TempDir far_board;
    played(near_board, far_board, false);
    struct Refused {
      const TempDir* board;
      const char* winner;
      const char* why;
    };
    for (const Refused& row : {
             Refused{&far_board, "2", "mvkill --end ends a league game only on its home board"},
             Refused{&near_board, "draw", "draws are off on this board"},
         }) {
      const std::string before = row.board->Read(GameFileName(1));
      const testing::Finished refused = end(*row.board, row.winner);
      EXPECT_EQ(refused.status, 1) << row.winner;
      EXPECT_THAT(refused.output, HasSubstr(row.why));
      EXPECT_EQ(row.board->Read(GameFileName(1)), before);
    }
    EXPECT_TRUE(std::filesystem::is_empty(near_board.File("out/21.1.102")));
  }

  struct Ending {
    const char* winner;
    bool draws;
    PacketOp op;
    int side;  // the packet's: the loser, or the side to move of a draw
    LeagueEnding ending;
    const char* told;
    const char* home_line;
    const char* far_line;
    int16_t turn;  // the record's, ended
  };
  for (const Ending& row : {
           Ending{"2", false, PacketOp::kGiveUp, 1, LeagueEnding::kDefault, "The give-up",
                  "BOB@Far BBS won the game Vs. JOHN DOE by default on ",
                  "BOB won the game Vs. JOHN DOE@Near BBS by default on ", kTurnGivenUp},
           Ending{"1", false, PacketOp::kSysopEnd, 2, LeagueEnding::kDefault, "The sysop's end",
                  "JOHN DOE won the game Vs. BOB@Far BBS by default on ",
                  "JOHN DOE@Near BBS won the game Vs. BOB by default on ", kTurnGivenUp},
           Ending{"draw", true, PacketOp::kSysopEnd, 2, LeagueEnding::kDraw, "The sysop's end",
                  "JOHN DOE and BOB@Far BBS agreed a draw",
                  "JOHN DOE@Near BBS and BOB agreed a draw", kTurnPlayer2},
       }) {
    SCOPED_TRACE(row.winner);
    TempDir near_board;
    TempDir far_board;
    played(near_board, far_board, row.draws);
    const testing::Finished ended = end(near_board, row.winner);
    EXPECT_EQ(ended.status, 0) << ended.output;
    EXPECT_THAT(ended.output, HasSubstr(std::string("Game 1 is ended: ") + row.home_line));
    EXPECT_THAT(ended.output,
                HasSubstr(std::string(row.told) + " and the result are sent to 21:1/102."));
    EXPECT_THAT(near_board.Read("MARVOLEN.SCR"), HasSubstr(row.home_line));
    EXPECT_EQ(RecordOf(near_board, 1).Turn, row.turn);
    const std::vector<Packet> sent = FarPackets(near_board);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].op, row.op);
    EXPECT_EQ(sent[0].side, row.side);
    if (row.op == PacketOp::kSysopEnd) {
      EXPECT_EQ(sent[0].ending, row.ending);
    }
    EXPECT_EQ(sent[1].op, PacketOp::kResult);
    EXPECT_EQ(sent[1].ending, row.ending);
    for (const Packet& packet : sent) {
      EXPECT_TRUE(near_board.Exists("interbbs/sent/" + PacketFileName(packet))) << packet.seq;
    }
    EXPECT_THAT(near_board.Read(LeagueFileName(1)), HasSubstr("state: ended"));

    EXPECT_EQ(CarryAndToss(near_board, kFar, far_board), 2);
    GameRecord home = RecordOf(near_board, 1);
    GameRecord replica = RecordOf(far_board, 1);
    home.LastMoveTime = replica.LastMoveTime = "";
    EXPECT_EQ(PackGameRecord(home), PackGameRecord(replica));
    EXPECT_THAT(far_board.Read("MARVOLEN.SCR"), HasSubstr(row.far_line));
    EXPECT_THAT(far_board.Read(LeagueFileName(1)), HasSubstr("state: ended"));
    EXPECT_EQ(near_board.Read("MARVOLEN.LGR"), far_board.Read("MARVOLEN.LGR"));
    EXPECT_TRUE(std::filesystem::is_empty(far_board.File("in")));
    // Ended on both boards: a second decision is refused as over.
    EXPECT_THAT(end(near_board, row.winner).output, HasSubstr("game 1 is over already"));
  }
}

}  // namespace
}  // namespace marvolen
