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

#include "interbbs/league_file.h"
#include "interbbs/outbound.h"
#include "interbbs/packet.h"
#include "platform/files.h"
#include "tests/e2e/binkd_boards.h"
#include "tests/support/temp_dir.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace marvolen {
namespace {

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

std::vector<testing::BoardPlan> TwoBoards() {
  return {{.bbs_name = "Near BBS", .node = 101}, {.bbs_name = "Far BBS", .node = 102}};
}

// Packet `seq` of the home board `from` about its game `serial`, on the hop to `to`.
Packet Hop(const FtnAddress& from, const FtnAddress& to, std::uint32_t serial, std::uint32_t seq,
           PacketOp op) {
  Packet p;
  p.league = testing::kBedLeagueName;
  p.origin = p.from = from;
  p.to = to;
  p.game = {from, serial};
  p.seq = seq;
  p.op = op;
  return p;
}

// What the home board `from` tells the league of its game `serial`, on the hop to `to`: the
// offer (seq 1) and, for a waiting game that is no more, its end (seq 2).
Packet Offer(const FtnAddress& from, const FtnAddress& to, std::uint32_t serial,
             const std::string& player, const std::string& board) {
  Packet p = Hop(from, to, serial, 1, PacketOp::kOffer);
  p.player = player;
  p.board = board;
  return p;
}

Packet Gone(const FtnAddress& from, const FtnAddress& to, std::uint32_t serial) {
  return Hop(from, to, serial, 2, PacketOp::kGone);
}

Packet NearOffer(std::uint32_t serial, const std::string& player) {
  return Offer(kNearAddress, kFarAddress, serial, player, "Near BBS");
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

// What a board's log says of a packet its toss refused.
std::string RefusedLine(const Packet& packet, const char* reason) {
  return "League packet " + PacketFileName(packet) + " refused: " + reason + ", moved to bad/\r\n";
}

// The league games of a board's folder, one "id state player-1" text each, in game number order.
std::vector<std::string> LeagueGamesOf(const testing::BinkdBoard& board) {
  std::unique_ptr<FileSystem> files = MakePosixFileSystem(board.folder);
  std::vector<std::string> problems;
  std::vector<std::string> games;
  for (const NumberedLeagueGame& game : ReadLeagueGames(*files, problems)) {
    games.push_back(LeagueGameIdText(game.game.id) + " " +
                    std::string(LeagueStateName(game.game.state)) + " " + game.game.player1);
  }
  EXPECT_EQ(problems, std::vector<std::string>{});
  return games;
}

TEST(LeagueBinkd, PacketsCrossTheMailerAndTheTossOnArrivalTakesOnlyTheSoundOnes) {
  SKIP_WITHOUT_BINKD();
  TempDir dir;
  LeagueBed bed(dir.path(), TwoBoards());
  testing::BinkdBoard& near = bed.board(kNear);
  testing::BinkdBoard& far = bed.board(kFar);
  const std::string secret = bed.SecretOf(kNearAddress, kFarAddress);
  std::string why;
  ASSERT_TRUE(bed.Start(kFar, &why)) << why;

  // Near offers two games; beside them in its box for Far lie what a board should never take:
  // an offer changed after it was signed, one signed with a guessed secret, one claiming a board
  // that is no link of Far's, one cut off; and a packet still being written.
  const std::string box = near.BoxFor(kFarAddress);
  std::unique_ptr<FileSystem> box_files = MakePosixFileSystem(box);
  ASSERT_TRUE(WritePacketToBox(*box_files, NearOffer(17, "ALICE"), secret).ok());
  ASSERT_TRUE(WritePacketToBox(*box_files, NearOffer(18, "CAROL"), secret).ok());
  std::string tampered = Signed(NearOffer(19, "DAVE"), secret);
  tampered.replace(tampered.find("DAVE"), 4, "EVIL");
  WriteFile(box + "/" + PacketFileName(NearOffer(19, "")), tampered);
  WriteFile(box + "/" + PacketFileName(NearOffer(20, "")),
            Signed(NearOffer(20, "ERIN"), "a-guess-at-the-secret"));
  const Packet stranger = Offer({21, 1, 109}, kFarAddress, 3, "MALLORY", "Nowhere BBS");
  WriteFile(box + "/" + PacketFileName(stranger), Signed(stranger, secret));
  const std::string whole = Signed(NearOffer(21, "FRANK"), secret);
  WriteFile(box + "/" + PacketFileName(NearOffer(21, "")), whole.substr(0, whole.size() - 30));
  WriteFile(box + "/.mv-being-written.mvp.tmp", "half");

  const PollOutcome poll = bed.Poll(kNear, kFar);
  ASSERT_EQ(poll.end, PollEnd::kDone) << poll.Describe();

  // binkd sent every whole file and deleted it; the dot-file waits for its rename.
  EXPECT_EQ(NamesIn(box), std::vector<std::string>{".mv-being-written.mvp.tmp"});
  // The session was a secure one: everything is in Far's Marvolen inbound (the link's ibox),
  // nothing in binkd's own inbounds.
  EXPECT_EQ(NamesIn(far.SecureInbound()), std::vector<std::string>{});
  EXPECT_EQ(NamesIn(far.NonSecureInbound()), std::vector<std::string>{});
  // binkd ran the toss once, after the session: the two offers are Far's replicas, waiting for
  // its callers; every other packet is in bad/ with its reason in the log.
  EXPECT_EQ(Count(poll.callee_log, "Running "), 1u) << poll.callee_log;
  EXPECT_THAT(poll.callee_log, HasSubstr("--toss " + far.folder));
  EXPECT_EQ(LeagueGamesOf(far),
            (std::vector<std::string>{"21:1/101#17 waiting ALICE", "21:1/101#18 waiting CAROL"}));
  EXPECT_EQ(NamesIn(far.settings.inbound), std::vector<std::string>{"bad"});
  EXPECT_EQ(NamesIn(far.settings.inbound + "/bad"),
            (std::vector<std::string>{
                PacketFileName(NearOffer(19, "")), PacketFileName(NearOffer(20, "")),
                PacketFileName(NearOffer(21, "")), PacketFileName(stranger)}));
  const std::string log = ReadWhole(far.Game("MARVOLEN.LOG"));
  EXPECT_THAT(log, HasSubstr(RefusedLine(NearOffer(19, ""), "the signature does not match")));
  EXPECT_THAT(log, HasSubstr(RefusedLine(NearOffer(20, ""), "the signature does not match")));
  EXPECT_THAT(log, HasSubstr(RefusedLine(stranger, "from a board that is not one of our links")));
  EXPECT_THAT(log, HasSubstr(RefusedLine(NearOffer(21, ""), "cut off before its signature")));
  EXPECT_THAT(log, Not(HasSubstr(secret)));
  // Near got nothing, so binkd ran no toss there.
  EXPECT_FALSE(std::filesystem::exists(near.Game("MARVOLEN.LOG")));
}

// Far's binkd is down while Near offers games and takes one back: every poll fails and the
// packets queue in Near's box, as Far's own offer queues in its box. Once Far's binkd is back,
// one session carries all of them both ways (binkd sends a box in its directory's order), and
// each end's toss applies them in their order: the offer taken back is no game of Far's.
TEST(LeagueBinkd, PacketsQueueWhileTheLinkIsDownAndAllCrossOnceItIsUp) {
  SKIP_WITHOUT_BINKD();
  TempDir dir;
  LeagueBed bed(dir.path(), TwoBoards());
  testing::BinkdBoard& near = bed.board(kNear);
  testing::BinkdBoard& far = bed.board(kFar);
  const std::string secret = bed.SecretOf(kNearAddress, kFarAddress);
  std::unique_ptr<FileSystem> near_box = MakePosixFileSystem(near.BoxFor(kFarAddress));
  std::unique_ptr<FileSystem> far_box = MakePosixFileSystem(far.BoxFor(kNearAddress));
  const Packet queued[] = {NearOffer(17, "ALICE"), NearOffer(18, "CAROL"),
                           Gone(kNearAddress, kFarAddress, 17), NearOffer(19, "DAVE")};
  std::vector<std::string> waiting;
  for (const Packet& packet : queued) {
    SCOPED_TRACE(PacketFileName(packet));
    ASSERT_TRUE(WritePacketToBox(*near_box, packet, secret).ok());
    waiting.push_back(PacketFileName(packet));
    std::sort(waiting.begin(), waiting.end());
    const PollOutcome poll = bed.Poll(kNear, kFar);
    // Refused; or, should another test's binkd have taken Far's port meanwhile, failed on its
    // password: either way nothing crossed.
    ASSERT_TRUE(poll.end == PollEnd::kRefused || poll.end == PollEnd::kFailed) << poll.Describe();
    EXPECT_EQ(NamesIn(near.BoxFor(kFarAddress)), waiting);
  }
  ASSERT_TRUE(
      WritePacketToBox(*far_box, Offer(kFarAddress, kNearAddress, 4, "BOB", "Far BBS"), secret)
          .ok());
  EXPECT_EQ(NamesIn(far.settings.inbound), std::vector<std::string>{});

  std::string why;
  ASSERT_TRUE(bed.Start(kFar, &why)) << why;
  const PollOutcome poll = bed.Poll(kNear, kFar);
  ASSERT_EQ(poll.end, PollEnd::kDone) << poll.Describe();
  EXPECT_EQ(NamesIn(near.BoxFor(kFarAddress)), std::vector<std::string>{});
  EXPECT_EQ(NamesIn(far.BoxFor(kNearAddress)), std::vector<std::string>{});
  // Each end tossed what it got: Far's toss ran by its server, Near's by the poll itself.
  const std::vector<std::string> far_games{"21:1/101#17 dropped ALICE", "21:1/101#18 waiting CAROL",
                                           "21:1/101#19 waiting DAVE"};
  EXPECT_EQ(LeagueGamesOf(far), far_games);
  EXPECT_EQ(LeagueGamesOf(near), std::vector<std::string>{"21:1/102#4 waiting BOB"});
  EXPECT_EQ(NamesIn(far.settings.inbound), std::vector<std::string>{});
  EXPECT_EQ(NamesIn(near.settings.inbound), std::vector<std::string>{});

  // The same offer once more, later (the sysop resent it): binkd takes a file of the same
  // name, size and time for one it already has and skips it, but this copy is an hour younger,
  // so it arrives under its own name (overwrite *.mvp), and the toss knows it for a duplicate.
  ASSERT_TRUE(WritePacketToBox(*near_box, queued[3], secret).ok());
  const std::string resent = near.BoxFor(kFarAddress) + "/" + PacketFileName(queued[3]);
  std::filesystem::last_write_time(
      resent, std::filesystem::last_write_time(resent) + std::chrono::hours(1));
  const PollOutcome again = bed.Poll(kNear, kFar);
  ASSERT_EQ(again.end, PollEnd::kDone) << again.Describe();
  EXPECT_EQ(NamesIn(far.settings.inbound), std::vector<std::string>{});
  EXPECT_EQ(LeagueGamesOf(far), far_games);
  for (const auto& [name, board] : {std::pair{"Near", &near}, std::pair{"Far", &far}}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(NamesIn(board->SecureInbound()), std::vector<std::string>{});
    EXPECT_EQ(NamesIn(board->NonSecureInbound()), std::vector<std::string>{});
    EXPECT_EQ(NamesIn(board->settings.inbound + "/bad"), std::vector<std::string>{});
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
  const std::string secret = bed.SecretOf(kNearAddress, kFarAddress);
  const std::string packet = PacketFileName(NearOffer(17, "ALICE"));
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
    WriteFile(stranger.File("box/" + packet), Signed(NearOffer(17, "ALICE"), secret));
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
  EXPECT_EQ(LeagueGamesOf(far), std::vector<std::string>{});
}

}  // namespace
}  // namespace marvolen
