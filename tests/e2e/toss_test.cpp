// mvkill --toss, the real process, on two boards' folders: packets one board writes into its
// binkd filebox are copied by the test, as binkd would carry them, into the other board's
// inbound; the toss there takes the good ones and moves every bad one to bad/ with a log line.
#include <dirent.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "interbbs/outbound.h"
#include "interbbs/packet.h"
#include "platform/files.h"
#include "tests/support/temp_dir.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace marvolen {
namespace {

using testing::NamesIn;

using testing::TempDir;

constexpr const char* kMvkill = MARVOLEN_BIN_DIR "/maint/mvkill";
constexpr FtnAddress kBoardA{21, 1, 101};
constexpr FtnAddress kBoardB{21, 1, 102};
const std::string kSecret = "Secret-Of-The-A-B-Link";

struct Finished {
  int status = -1;
  std::string out;
};

Finished RunToss(const std::string& game_folder) {
  int out[2];
  if (::pipe(out) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    ::execl(kMvkill, kMvkill, "--toss", game_folder.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  Finished finished;
  char buffer[4096];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) {
    finished.out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(out[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return finished;
}

// A board's folder with its MARVOLEN.INI, inbound and one filebox for the other board.
struct Board {
  TempDir dir;
  InterBbsSettings settings;
  Board(FtnAddress self, FtnAddress other) {
    settings.league = "DRAUGHTNET";
    settings.address = self;
    settings.links = {{other, kSecret}};
    settings.outbound = dir.File("out");
    settings.inbound = dir.File("in");
    std::filesystem::create_directories(settings.inbound);
    std::filesystem::create_directories(LinkBoxDirectory(settings, other));
    dir.Write("MARVOLEN.INI", "[interbbs]\r\nleague = DRAUGHTNET\r\naddress = " +
                                  FtnAddressText(self) + "\r\nlink = " + FtnAddressText(other) +
                                  " " + kSecret + "\r\noutbound = " + settings.outbound +
                                  "\r\ninbound = " + settings.inbound + "\r\n");
  }
};

// binkd's part: every file of `from`'s box for `to` (not the dot-files) into `to`'s inbound.
void Carry(const Board& from, const Board& to) {
  const std::string box = LinkBoxDirectory(from.settings, *to.settings.address);
  for (const std::string& name : NamesIn(box)) {
    if (name[0] == '.') continue;
    std::filesystem::rename(box + "/" + name, to.settings.inbound + "/" + name);
  }
}

Packet Turn(std::uint32_t seq, const char* path) {
  Packet p;
  p.league = "DRAUGHTNET";
  p.origin = p.from = kBoardA;
  p.dest = p.to = kBoardB;
  p.game = {kBoardA, 17};
  p.seq = seq;
  p.op = PacketOp::kTurn;
  p.side = 1;
  p.path = path;
  p.digest = std::string(64, 'e');
  return p;
}

TEST(Toss, GoodPacketsWaitAndBadOnesGoToTheBadFolderWithALogLine) {
  Board a(kBoardA, kBoardB), b(kBoardB, kBoardA);
  std::unique_ptr<FileSystem> a_box = MakePosixFileSystem(LinkBoxDirectory(a.settings, kBoardB));
  ASSERT_TRUE(WritePacketToBox(*a_box, Turn(4, "F2-E3"), kSecret).ok());
  Carry(a, b);
  // What else lands in an inbound: a forged and a tampered packet, one cut off, one far too
  // long, the board's own mail and a dot-file binkd is still receiving.
  const std::string in = b.settings.inbound + "/";
  std::string tampered = EncodePacket(Turn(5, "E3-D4"), kSecret).bytes;
  tampered.replace(tampered.find("E3-D4"), 5, "E3-D2");
  b.dir.Write("in/mv21-1-101_21-1-101-17_000000005.mvp", tampered);
  b.dir.Write("in/mv21-1-101_21-1-101-17_000000006.mvp",
              EncodePacket(Turn(6, "D4-C5"), "a-guess-at-the-secret").bytes);
  const std::string whole = EncodePacket(Turn(7, "C5-B6"), kSecret).bytes;
  b.dir.Write("in/mv21-1-101_21-1-101-17_000000007.mvp", whole.substr(0, whole.size() / 2));
  b.dir.Write("in/mv\x1b[2Jhuge.mvp", std::string(100000, 'x'));
  b.dir.Write("in/0000fe01.pkt", "mail");
  b.dir.Write("in/.mv21-1-101_21-1-101-17_000000008.mvp.tmp", "half");
  // A link to a good packet elsewhere is never followed: it is set aside unopened, logged once.
  b.dir.Write("elsewhere.mvp", EncodePacket(Turn(9, "B6-A7"), kSecret).bytes);
  std::filesystem::create_symlink(b.dir.File("elsewhere.mvp"), in + "mvlink.mvp");

  const Finished first = RunToss(b.dir.path());
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(first.out, "League inbound checked: 1 waiting to be applied, 5 refused\n");
  EXPECT_EQ(NamesIn(b.settings.inbound),
            (std::vector<std::string>{".mv21-1-101_21-1-101-17_000000008.mvp.tmp", "0000fe01.pkt",
                                      "bad", "mv21-1-101_21-1-101-17_000000004.mvp"}));
  EXPECT_EQ(NamesIn(in + "bad"),
            (std::vector<std::string>{"mv\x1b[2Jhuge.mvp", "mv21-1-101_21-1-101-17_000000005.mvp",
                                      "mv21-1-101_21-1-101-17_000000006.mvp",
                                      "mv21-1-101_21-1-101-17_000000007.mvp", "mvlink.mvp"}));
  EXPECT_EQ(b.dir.Read("MARVOLEN.LOG"),
            "League packet mv [2Jhuge.mvp refused: longer than a packet may be, moved to bad/\r\n"
            "League packet mv21-1-101_21-1-101-17_000000005.mvp refused: the signature does not "
            "match, moved to bad/\r\n"
            "League packet mv21-1-101_21-1-101-17_000000006.mvp refused: the signature does not "
            "match, moved to bad/\r\n"
            "League packet mv21-1-101_21-1-101-17_000000007.mvp refused: cut off before its "
            "signature, moved to bad/\r\n"
            "League packet mvlink.mvp refused: a symbolic link, not a plain file, moved to bad/\r\n"
            "League packet mv21-1-101_21-1-101-17_000000004.mvp (seq 4 from 21:1/101) waits for "
            "seq 1 first\r\n"
            "League inbound checked: 1 waiting to be applied, 5 refused\r\n");
  EXPECT_THAT(b.dir.Read("MARVOLEN.LOG"), Not(HasSubstr(kSecret)));

  // The next toss: the good packet still waits, nothing is refused twice.
  const Finished second = RunToss(b.dir.path());
  EXPECT_EQ(second.out, "League inbound checked: 1 waiting to be applied, 0 refused\n");
  EXPECT_EQ(NamesIn(in + "bad").size(), 5u);
  // A packet that waits is named in the log once, not at every toss.
  const std::string log = b.dir.Read("MARVOLEN.LOG");
  EXPECT_EQ(log.find("waits for seq 1"), log.rfind("waits for seq 1"));
}

// An inbound that is not there (binkd not set up yet): said on the console and in the log, exit 2.
TEST(Toss, AMissingInboundIsReportedAndNothingElseHappens) {
  Board b(kBoardB, kBoardA);
  std::filesystem::remove(b.settings.inbound);
  const Finished run = RunToss(b.dir.path());
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "League inbound cannot be read (error 53), no packet checked\n");
  EXPECT_EQ(b.dir.Read("MARVOLEN.LOG"),
            "League inbound cannot be read (error 53), no packet checked\r\n");
}

// Without league play the toss touches nothing: no log, no bad/ folder, the inbound as it was.
TEST(Toss, WithoutLeaguePlayNothingChanges) {
  const struct {
    const char* name;
    std::string ini;
  } cases[] = {
      {"no MARVOLEN.INI", ""},
      {"no [interbbs] section", "[history]\r\nkeep = yes\r\n"},
      {"no link", "[interbbs]\r\nleague = DRAUGHTNET\r\naddress = 21:1/102\r\ninbound = /tmp\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (!c.ini.empty()) dir.Write("MARVOLEN.INI", c.ini);
    const std::vector<std::string> before = NamesIn(dir.path());
    const Finished run = RunToss(dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_THAT(run.out, HasSubstr("League play is off")) << run.out;
    EXPECT_EQ(NamesIn(dir.path()), before);
  }
}

}  // namespace
}  // namespace marvolen
