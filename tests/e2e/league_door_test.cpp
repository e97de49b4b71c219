// League play at the real marvo34: a game begun and offered to the league, and a move in a league
// game, each leaving its signed packet in the link's filebox, read back as the other board reads
// it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/game_file_name.h"
#include "interbbs/league_file.h"
#include "interbbs/packet.h"
#include "play/game_record.h"
#include "publish/game_index.h"
#include "tests/support/config_text.h"
#include "tests/support/door_call.h"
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
  EXPECT_EQ(packets[0].digest, PlayStateDigest(*saved));
}

}  // namespace
}  // namespace marvolen
