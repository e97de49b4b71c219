// League packets carried by the real mailer: two boards on loopback, each with its own binkd
// (config, address, session password, port), their boxes and inbounds as a sysop sets them up,
// and the real `mvkill --toss` run by binkd's exec after each session that brought packets.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "interbbs/outbound.h"
#include "interbbs/packet.h"
#include "platform/files.h"
#include "tests/e2e/binkd_boards.h"
#include "tests/support/temp_dir.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace marvolen {
namespace {

using testing::BinkdInstalled;
using testing::LeagueBed;
using testing::NamesIn;
using testing::PollEnd;
using testing::PollOutcome;
using testing::ReadWhole;
using testing::TempDir;

constexpr int kNear = 0;
constexpr int kFar = 1;
constexpr FtnAddress kNearAddress{21, 1, 101};
constexpr FtnAddress kFarAddress{21, 1, 102};

#define SKIP_WITHOUT_BINKD() \
  if (!BinkdInstalled()) GTEST_SKIP() << "binkd is not installed (.ci/run installs it)"

std::vector<testing::BoardSpec> TwoBoards() {
  return {{.bbs_name = "Near BBS", .node = 101}, {.bbs_name = "Far BBS", .node = 102}};
}

// A turn of game 21:1/101#17 from the near board to the far one.
Packet Turn(std::uint32_t seq, const char* path) {
  Packet p;
  p.league = testing::kLeagueName;
  p.origin = p.from = kNearAddress;
  p.dest = p.to = kFarAddress;
  p.game = {kNearAddress, 17};
  p.seq = seq;
  p.op = PacketOp::kTurn;
  p.side = 1;
  p.path = path;
  p.digest = std::string(64, 'e');
  return p;
}

std::string Signed(const Packet& packet, const std::string& secret) {
  return EncodePacket(packet, secret).bytes;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// What a board's log says of the packets refused by its toss.
std::string RefusedLine(const Packet& packet, const char* reason) {
  return "League packet " + PacketFileName(packet) + " refused: " + reason + ", moved to bad/\r\n";
}

TEST(LeagueBinkd, PacketsCrossTheMailerAndTheTossOnArrivalTakesOnlyTheSoundOnes) {
  SKIP_WITHOUT_BINKD();
  TempDir dir;
  LeagueBed bed(dir.path(), TwoBoards());
  testing::BinkdBoard& near = bed.board(kNear);
  testing::BinkdBoard& far = bed.board(kFar);
  const std::string secret = LeagueBed::SecretOf(kNearAddress, kFarAddress);
  std::string why;
  ASSERT_TRUE(bed.Start(kFar, &why)) << why;

  // Near's door writes two turns; beside them in the box lie what a board should never take: a
  // turn changed after it was signed, one signed with a guessed secret, one claiming a board
  // that is no link of Far's, one cut off; and a packet still being written.
  const std::string box = near.BoxFor(kFarAddress);
  std::unique_ptr<FileSystem> box_files = MakePosixFileSystem(box);
  ASSERT_TRUE(WritePacketToBox(*box_files, Turn(1, "F2-E3"), secret).ok());
  ASSERT_TRUE(WritePacketToBox(*box_files, Turn(2, "E3-D4"), secret).ok());
  std::string tampered = Signed(Turn(3, "D4-C5"), secret);
  tampered.replace(tampered.find("D4-C5"), 5, "D4-E5");
  WriteFile(box + "/" + PacketFileName(Turn(3, "D4-C5")), tampered);
  WriteFile(box + "/" + PacketFileName(Turn(4, "C5-B6")),
            Signed(Turn(4, "C5-B6"), "a-guess-at-the-secret"));
  Packet stranger = Turn(5, "B6-A7");
  stranger.origin = stranger.from = FtnAddress{21, 1, 109};
  stranger.game = {stranger.origin, 3};
  WriteFile(box + "/" + PacketFileName(stranger), Signed(stranger, secret));
  const std::string whole = Signed(Turn(6, "A7-B6"), secret);
  WriteFile(box + "/" + PacketFileName(Turn(6, "A7-B6")), whole.substr(0, whole.size() - 30));
  WriteFile(box + "/.mv-being-written.mvp.tmp", "half");

  const PollOutcome poll = bed.Poll(kNear, kFar);
  ASSERT_EQ(poll.end, PollEnd::kDone) << poll.Describe();

  // binkd sent every whole file and deleted it; the dot-file waits for its rename.
  EXPECT_EQ(NamesIn(box), std::vector<std::string>{".mv-being-written.mvp.tmp"});
  // The session was a secure one: everything is in Far's Marvolen inbound (the link's ibox),
  // nothing in binkd's own inbounds.
  EXPECT_EQ(NamesIn(far.SecureInbound()), std::vector<std::string>{});
  EXPECT_EQ(NamesIn(far.NonSecureInbound()), std::vector<std::string>{});
  // binkd ran the toss once, after the session, and it sorted the packets.
  EXPECT_EQ(Count(poll.callee_log, "Running "), 1u) << poll.callee_log;
  EXPECT_THAT(poll.callee_log, HasSubstr("--toss " + far.folder));
  EXPECT_EQ(NamesIn(far.settings.inbound + "/bad"),
            (std::vector<std::string>{PacketFileName(Turn(3, "")), PacketFileName(Turn(4, "")),
                                      PacketFileName(Turn(6, "")), PacketFileName(stranger)}));
  const std::string log = ReadWhole(far.Game("MARVOLEN.LOG"));
  EXPECT_THAT(log, HasSubstr(RefusedLine(Turn(3, ""), "the signature does not match")));
  EXPECT_THAT(log, HasSubstr(RefusedLine(Turn(4, ""), "the signature does not match")));
  EXPECT_THAT(log, HasSubstr(RefusedLine(stranger, "from a board that is not one of our links")));
  EXPECT_THAT(log, HasSubstr(RefusedLine(Turn(6, ""), "cut off before its signature")));
  EXPECT_THAT(log, Not(HasSubstr(secret)));
  EXPECT_THAT(log, HasSubstr("League inbound checked: 2 waiting to be applied, 4 refused\r\n"));
  EXPECT_EQ(
      NamesIn(far.settings.inbound),
      (std::vector<std::string>{"bad", PacketFileName(Turn(1, "")), PacketFileName(Turn(2, ""))}));
  // Near got nothing, so binkd ran no toss there.
  EXPECT_FALSE(std::filesystem::exists(near.Game("MARVOLEN.LOG")));
}

// A turn of game 21:1/102#4 from the far board to the near one.
Packet TurnBack(std::uint32_t seq, const char* path) {
  Packet p = Turn(seq, path);
  p.origin = p.from = kFarAddress;
  p.dest = p.to = kNearAddress;
  p.game = {kFarAddress, 4};
  p.side = 2;
  return p;
}

// Far's binkd is down while Near's callers play on: every poll fails, the packets queue in
// Near's box, and Far's own packets for Near queue in its box. Once Far's binkd is back, one
// session carries all of them both ways, and each end's toss sees them all.
TEST(LeagueBinkd, PacketsQueueWhileTheLinkIsDownAndAllCrossOnceItIsUp) {
  SKIP_WITHOUT_BINKD();
  TempDir dir;
  LeagueBed bed(dir.path(), TwoBoards());
  testing::BinkdBoard& near = bed.board(kNear);
  testing::BinkdBoard& far = bed.board(kFar);
  const std::string secret = LeagueBed::SecretOf(kNearAddress, kFarAddress);
  std::unique_ptr<FileSystem> near_box = MakePosixFileSystem(near.BoxFor(kFarAddress));
  std::unique_ptr<FileSystem> far_box = MakePosixFileSystem(far.BoxFor(kNearAddress));
  const char* paths[] = {"F2-E3", "E3-D4", "D4-C5", "C5-B6"};
  std::vector<std::string> sent;
  for (std::uint32_t seq = 1; seq <= 4; ++seq) {
    SCOPED_TRACE(seq);
    ASSERT_TRUE(WritePacketToBox(*near_box, Turn(seq, paths[seq - 1]), secret).ok());
    sent.push_back(PacketFileName(Turn(seq, "")));
    const PollOutcome poll = bed.Poll(kNear, kFar);
    ASSERT_EQ(poll.end, PollEnd::kRefused) << poll.Describe();
    EXPECT_EQ(NamesIn(near.BoxFor(kFarAddress)), sent);
  }
  ASSERT_TRUE(WritePacketToBox(*far_box, TurnBack(1, "C5-D4"), secret).ok());
  EXPECT_EQ(NamesIn(far.settings.inbound), std::vector<std::string>{});

  std::string why;
  ASSERT_TRUE(bed.Start(kFar, &why)) << why;
  const PollOutcome poll = bed.Poll(kNear, kFar);
  ASSERT_EQ(poll.end, PollEnd::kDone) << poll.Describe();
  EXPECT_EQ(NamesIn(near.BoxFor(kFarAddress)), std::vector<std::string>{});
  EXPECT_EQ(NamesIn(far.BoxFor(kNearAddress)), std::vector<std::string>{});
  EXPECT_EQ(NamesIn(far.settings.inbound), sent);
  EXPECT_EQ(NamesIn(near.settings.inbound),
            std::vector<std::string>{PacketFileName(TurnBack(1, ""))});
  // Each end tossed what it got: Far's toss ran by its server, Near's by the poll itself.
  EXPECT_THAT(ReadWhole(far.Game("MARVOLEN.LOG")),
              HasSubstr("League inbound checked: 4 waiting to be applied, 0 refused\r\n"));
  EXPECT_THAT(ReadWhole(near.Game("MARVOLEN.LOG")),
              HasSubstr("League inbound checked: 1 waiting to be applied, 0 refused\r\n"));
  EXPECT_THAT(poll.console, HasSubstr("League inbound checked: 1 waiting"));
  // The same packet once more, later (the sysop resent it): binkd takes a file of the same
  // name, size and time for one it already has, but this copy is an hour younger; it takes the
  // place of the copy waiting in Far's inbound.
  ASSERT_TRUE(WritePacketToBox(*near_box, Turn(4, paths[3]), secret).ok());
  const std::string resent = near.BoxFor(kFarAddress) + "/" + sent.back();
  std::filesystem::last_write_time(
      resent, std::filesystem::last_write_time(resent) + std::chrono::hours(1));
  const PollOutcome again = bed.Poll(kNear, kFar);
  ASSERT_EQ(again.end, PollEnd::kDone) << again.Describe();
  EXPECT_EQ(NamesIn(far.settings.inbound), sent) << again.Describe();
  EXPECT_EQ(ReadWhole(far.settings.inbound + "/" + sent.back()), Signed(Turn(4, paths[3]), secret));
  for (const auto& [name, board] : {std::pair{"Near", &near}, std::pair{"Far", &far}}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(NamesIn(board->SecureInbound()), std::vector<std::string>{});
    EXPECT_EQ(NamesIn(board->NonSecureInbound()), std::vector<std::string>{});
  }
}

// binkd's session password keeps other mailers out of the league's inbound: a node Far does
// not know gets a non-secure session, whose files land in binkd's non-secure inbound, which the
// toss never reads; one claiming Near's address without its password gets no session at all.
TEST(LeagueBinkd, OnlyAPasswordSessionOfALinkReachesTheLeagueInbound) {
  SKIP_WITHOUT_BINKD();
  TempDir dir;
  LeagueBed bed(dir.path(), TwoBoards());
  testing::BinkdBoard& far = bed.board(kFar);
  std::string why;
  ASSERT_TRUE(bed.Start(kFar, &why)) << why;
  const std::string secret = LeagueBed::SecretOf(kNearAddress, kFarAddress);
  const std::string packet = PacketFileName(Turn(1, ""));
  const struct {
    const char* name;
    FtnAddress address;
    const char* password;
    PollEnd end;
    bool delivered;  // to binkd's non-secure inbound
  } cases[] = {
      {"a node Far has no line for", {21, 1, 109}, "-", PollEnd::kDone, true},
      {"Near's address with a wrong password", kNearAddress, "NotThePassword", PollEnd::kFailed,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir stranger;
    std::filesystem::create_directories(stranger.File("box"));
    WriteFile(stranger.File("box/" + packet), Signed(Turn(1, "F2-E3"), secret));
    const PollOutcome poll =
        bed.PollAsStranger(stranger.path(), c.address, c.password, stranger.File("box"), kFar);
    EXPECT_EQ(poll.end, c.end) << poll.Describe();
    EXPECT_EQ(NamesIn(stranger.File("box")),
              c.delivered ? std::vector<std::string>{} : std::vector<std::string>{packet});
    EXPECT_EQ(NamesIn(far.NonSecureInbound()),
              c.delivered ? std::vector<std::string>{packet} : std::vector<std::string>{});
    EXPECT_EQ(NamesIn(far.settings.inbound), std::vector<std::string>{});
    EXPECT_EQ(NamesIn(far.SecureInbound()), std::vector<std::string>{});
    std::filesystem::remove_all(far.NonSecureInbound());
    std::filesystem::create_directories(far.NonSecureInbound());
  }
  // Whatever binkd ran for the non-secure file found nothing to take.
  EXPECT_THAT(ReadWhole(far.Game("MARVOLEN.LOG")), Not(HasSubstr("refused:")));
}

}  // namespace
}  // namespace marvolen
