/*
 * Checks how league packets leave a board: which links a packet is routed to, how it lands in a
 * link's box, and what is left in the directory when a write is refused or was cut short. Fixtures
 * build a board's settings and a turn packet, and the file tests work in temporary directories.
 * The last test joins the steps, from RouteOf and LinkBoxDirectory through WritePacketToBox to a
 * copy into the other board's inbound, ReadPacket and JudgeSequence. Its steps must stay in order,
 * because each board's count of applied packets carries over from one to the next.
 */
#include "interbbs/outbound.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/error_numbers.h"
#include "tests/support/temp_dir.h"

namespace marvolen {
namespace {

using testing::NamesIn;

using testing::TempDir;

constexpr FtnAddress kHub{21, 1, 100};
constexpr FtnAddress kBoardA{21, 1, 101};
constexpr FtnAddress kBoardB{21, 1, 102};
constexpr FtnAddress kBoardC{21, 1, 103};
// All links in these tests share this one secret, so it makes no difference here which link's
// secret signs a packet.
const std::string kSecretAB = "a-and-b-share-this-one";

InterBbsSettings Board(FtnAddress self, std::vector<InterBbsLink> links,
                       std::optional<FtnAddress> hub, const std::string& outbound = "/out") {
  InterBbsSettings board;
  board.league = "DRAUGHTNET";
  board.address = self;
  board.links = std::move(links);
  board.hub = hub;
  board.outbound = outbound;
  return board;
}

Packet Turn(FtnAddress origin, FtnAddress dest, std::uint32_t seq, int side, const char* path) {
  Packet p;
  p.league = "DRAUGHTNET";
  p.origin = p.from = origin;
  p.dest = dest;
  p.to = dest;
  // The game's home stays board A whichever board sends the turn, so B's answer below has origin
  // 21:1/102 and game 21:1/101#17.
  p.game = {kBoardA, 17};
  p.seq = seq;
  p.op = PacketOp::kTurn;
  p.side = side;
  p.path = path;
  p.digest = std::string(64, 'd');
  return p;
}

TEST(LeagueOutbound, RouteThroughTheDirectLinkTheHubOrEveryOtherLink) {
  const InterBbsSettings member = Board(kBoardA, {{kHub, kSecretAB}, {kBoardB, kSecretAB}}, kHub);
  const InterBbsSettings hub =
      Board(kHub, {{kBoardA, kSecretAB}, {kBoardB, kSecretAB}, {kBoardC, kSecretAB}}, {});
  const InterBbsSettings lone = Board(kBoardC, {{kBoardA, kSecretAB}}, {});
  using Route = std::vector<FtnAddress>;
  const struct {
    const char* name;
    const InterBbsSettings& board;
    // An empty dest means every board, and an empty arrived_from means the packet starts here. For
    // the offer the hub passes on, its links A, B and C lose A, where it came from, which leaves B
    // and C.
    std::optional<FtnAddress> dest, arrived_from;
    FtnAddress origin;
    Route route;
  } cases[] = {
      {"to a board linked directly", member, kBoardB, {}, kBoardA, Route{kBoardB}},
      {"to a board behind the hub", member, kBoardC, {}, kBoardA, Route{kHub}},
      {"no link and no hub", lone, kBoardB, {}, kBoardC, Route{}},
      {"never back to the hub it came from", member, kBoardC, kHub, kBoardB, Route{}},
      {"an offer of this board's own", member, {}, {}, kBoardA, Route{kHub, kBoardB}},
      {"the hub passing an offer on", hub, {}, kBoardA, kBoardA, Route{kBoardB, kBoardC}},
      {"the hub passing on a turn", hub, kBoardC, kBoardA, kBoardA, Route{kBoardC}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RouteOf(c.board, c.dest, c.arrived_from, c.origin), c.route);
  }
  // The box is named after the link's zone, net and node joined by dots, so 21:1/100 gives
  // 21.1.100 under the outbound directory.
  EXPECT_EQ(LinkBoxDirectory(member, kHub), "/out/21.1.100");
}

TEST(LeagueOutbound, APacketAppearsWholeUnderItsNameAndNothingElseStays) {
  TempDir box;
  std::unique_ptr<FileSystem> files = MakePosixFileSystem(box.path());
  const Packet turn = Turn(kBoardA, kBoardB, 4, 1, "F2-E3");
  const std::string name = PacketFileName(turn);
  // A writer of this packet killed before its rename left a longer dot-file behind.
  box.Write("." + name + ".tmp", std::string(5000, 'x'));
  ASSERT_TRUE(WritePacketToBox(*files, turn, kSecretAB).ok());
  EXPECT_EQ(NamesIn(box.path()), std::vector<std::string>{name});
  // A writer that reused the longer dot-file without emptying it would leave a tail of x after the
  // packet, and this comparison would show it.
  EXPECT_EQ(box.Read(name), EncodePacket(turn, kSecretAB).bytes);

  // Again after a crash: the same packet waiting is fine, and still one file.
  ASSERT_TRUE(WritePacketToBox(*files, turn, kSecretAB).ok());
  EXPECT_EQ(NamesIn(box.path()), std::vector<std::string>{name});
  // Another packet under the same name is refused and the first one stays.
  Packet other = turn;
  other.path = "F4-E5";
  // The name is made of origin, game and seq but not of the path, so both packets claim one file;
  // only equal bytes pass as the same packet.
  EXPECT_EQ(WritePacketToBox(*files, other, kSecretAB).number(), kFileAlreadyExists);
  EXPECT_EQ(NamesIn(box.path()), std::vector<std::string>{name});
  EXPECT_EQ(box.Read(name), EncodePacket(turn, kSecretAB).bytes);
}

// A kept copy is written once under its name: the next one removes what a killed writer left.
TEST(LeagueOutbound, KeepingASentCopyRemovesTheLeftoversOfKilledWriters) {
  TempDir sent;
  // The child ends at once and is waited for, so its process id belongs to no running writer when
  // the copy is kept. _exit skips the exit handlers and buffered output the child inherited from
  // the test process.
  const pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  ::waitpid(ended, nullptr, 0);
  // The leftover is of seq 3 while the packet kept below is seq 4, so the cleaning has to reach
  // beyond the name being written.
  const std::string leftover =
      "mv21-1-101_21-1-101-17_000000003.mvp.tmp" + std::to_string(ended) + ".1";
  sent.Write(leftover, "MARVOLEN-INTERBBS 1\n");
  const InterBbsSettings board = Board(kBoardA, {{kBoardB, kSecretAB}}, std::nullopt);
  const Packet packet = Turn(kBoardA, kBoardB, 4, 1, "F2-E3");
  ASSERT_TRUE(KeepSentCopy(*MakePosixFileSystem(sent.path()), board, packet).ok());
  EXPECT_EQ(NamesIn(sent.path()), std::vector<std::string>{PacketFileName(packet)});
}

TEST(LeagueOutbound, NothingIsWrittenForABadPacketOrAMissingBox) {
  TempDir box;
  std::unique_ptr<FileSystem> files = MakePosixFileSystem(box.path());
  Packet bad = Turn(kBoardA, kBoardB, 4, 1, "F2-E3");
  bad.message = "\x1b[2J";
  // The encoder refuses the escape byte, and the writer reports that refusal as a bad file name.
  EXPECT_EQ(WritePacketToBox(*files, bad, kSecretAB).number(), kBadFileName);
  EXPECT_TRUE(NamesIn(box.path()).empty());
  std::unique_ptr<FileSystem> missing = MakePosixFileSystem(box.File("no-such-box"));
  const Status status =
      WritePacketToBox(*missing, Turn(kBoardA, kBoardB, 4, 1, "F2-E3"), kSecretAB);
  EXPECT_FALSE(status.ok());
  EXPECT_TRUE(status.number() == kPathNotFound || status.number() == kFileNotFound)
      << status.number();
  // Had the writer made the missing box itself, it would show up here as an entry of its parent.
  EXPECT_TRUE(NamesIn(box.path()).empty());
}

// Two boards, each with its outbound and inbound, and the test as binkd: it copies every file of a
// box to the other board's inbound. A's move reaches B, B's answer reaches A, each is taken and
// next in line, and a copy delivered twice is seen as already applied.
TEST(LeagueOutbound, TwoBoardsExchangePacketsByCopyingFiles) {
  TempDir a_dir, b_dir;
  const InterBbsSettings a = Board(kBoardA, {{kBoardB, kSecretAB}}, {}, a_dir.File("out"));
  const InterBbsSettings b = Board(kBoardB, {{kBoardA, kSecretAB}}, {}, b_dir.File("out"));
  // The directories have to exist first, because a write to a missing box fails. Each box is named
  // after the board at the other end.
  for (const std::string& directory : {a_dir.File("out/21.1.102"), b_dir.File("out/21.1.101"),
                                       a_dir.File("in"), b_dir.File("in")}) {
    std::filesystem::create_directories(directory);
  }
  const auto carry = [](const TempDir& from, const std::string& box, const TempDir& to) {
    std::vector<std::string> carried;
    for (const std::string& name : NamesIn(from.File(box))) {
      if (name[0] == '.') continue;  // binkd leaves dot-files alone
      to.Write("in/" + name, from.Read(box + "/" + name));
      ::unlink(from.File(box + "/" + name).c_str());
      carried.push_back(name);
    }
    return carried;
  };
  // Each counter holds the last seq applied from the other board: at 3, B takes A's seq 4 as next,
  // and at 0, A takes B's seq 1.
  std::uint32_t b_applied_from_a = 3, a_applied_from_b = 0;
  // The counter is passed by reference so that it lasts between calls, and only kNext moves it.
  // Each file read is removed whatever its outcome, so the next call reports just what has arrived
  // since.
  const auto toss = [](const TempDir& board, const InterBbsSettings& settings,
                       std::uint32_t& applied) {
    std::vector<std::string> outcomes;
    for (const std::string& name : NamesIn(board.File("in"))) {
      if (name[0] == '.') continue;
      const PacketReading reading = ReadPacket(board.Read("in/" + name), settings);
      if (reading.refusal != PacketRefusal::kNone) {
        outcomes.push_back(name + ": " + std::string(PacketRefusalText(reading.refusal)));
      } else if (JudgeSequence(applied, reading.packet.seq) == SequenceVerdict::kNext) {
        applied = reading.packet.seq;
        outcomes.push_back(name + ": " + reading.packet.path);
      } else {
        outcomes.push_back(name + ": already applied");
      }
      ::unlink(board.File("in/" + name).c_str());
    }
    return outcomes;
  };

  const Packet a_move = Turn(kBoardA, kBoardB, 4, 1, "F2-E3");
  for (const FtnAddress& link : RouteOf(a, a_move.dest, {}, kBoardA)) {
    std::unique_ptr<FileSystem> box = MakePosixFileSystem(LinkBoxDirectory(a, link));
    // The route is made of the board's own links, so FindLink has an entry for each one and gives
    // the secret to sign with.
    ASSERT_TRUE(WritePacketToBox(*box, a_move, a.FindLink(link)->secret).ok());
  }
  const std::vector<std::string> sent = carry(a_dir, "out/21.1.102", b_dir);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(toss(b_dir, b, b_applied_from_a),
            std::vector<std::string>{"mv21-1-101_21-1-101-17_000000004.mvp: F2-E3"});

  // B numbers its own packets, so its first is seq 1 although A's move was seq 4.
  const Packet b_move = Turn(kBoardB, kBoardA, 1, 2, "C1xE3");
  std::unique_ptr<FileSystem> b_box = MakePosixFileSystem(LinkBoxDirectory(b, kBoardA));
  ASSERT_TRUE(WritePacketToBox(*b_box, b_move, kSecretAB).ok());
  carry(b_dir, "out/21.1.101", a_dir);
  EXPECT_EQ(toss(a_dir, a, a_applied_from_b),
            std::vector<std::string>{"mv21-1-102_21-1-101-17_000000001.mvp: C1xE3"});

  // binkd resends A's move after a broken session: B sees it as already applied.
  b_dir.Write("in/" + sent[0], EncodePacket(a_move, kSecretAB).bytes);
  // The first delivery moved the counter from 3 to 4, so seq 4 is no longer next; the copy reads
  // without refusal and still changes nothing.
  EXPECT_EQ(toss(b_dir, b, b_applied_from_a),
            std::vector<std::string>{sent[0] + ": already applied"});
  EXPECT_EQ(b_applied_from_a, 4u);
}

}  // namespace
}  // namespace marvolen
