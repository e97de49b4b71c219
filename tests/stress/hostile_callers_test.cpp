// Two real door processes on loopback telnet connections (marvo34 -p PORT connects back to the
// test). Caller A types every byte value and hostile terminal sequences into a private message
// and a chat key; caller B then reads that message. B's byte stream is tokenised: every ESC it
// receives starts a sequence the door's own writer makes (SGR, clear, home), and no other control
// byte than the writer's line ends, backspace, bell and form feed reaches B. The log and the
// bulletins hold no control byte but line ends (and the ANSI bulletin's own colour sequences).
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <regex>

#include "platform/doorkit/charset_probe.h"
#include "tests/support/config_text.h"
#include "tests/support/door_process.h"
#include "tests/support/lobby_files.h"
#include "tests/support/loopback_listener.h"
#include "tests/support/temp_dir.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace marvolen::testing {
namespace {

// The hostile text: every byte value but the line ends (which would end the line), with 0xFF
// doubled as telnet wants it, then terminal sequences and telnet commands.
std::string HostileText() {
  std::string text = "Hi ";
  // clang-format off
  text += "\x1b[2J\x1b[H";                 // CSI: clear, home
  text += "\x1b]0;owned title\x07";        // OSC: set the title
  text += "\x1b]0;owned\x1b\\\x1b[21t";    // OSC with ST, then a title report request
  text += "\x1bP$qm\x1b\\";                // DECRQSS
  text += "\x9b" "6n\x05";                 // 8-bit CSI cursor report, ENQ
  text += "\x1b[0;\"Z\";13p";              // ESC[...p: key redefinition
  text += "\xff\xfb\x01\xff\xf4\xff\xfd\x18";  // IAC WILL ECHO, IAC IP, IAC DO TTYPE
  // clang-format on
  for (int byte = 0; byte < 256; ++byte) {
    if (byte == '\r' || byte == '\n') continue;
    text.push_back(static_cast<char>(byte));
    if (byte == 0xFF) text.push_back(static_cast<char>(byte));
  }
  return text;
}

class TelnetCaller {
 public:
  TelnetCaller(const std::string& directory, const std::string& name, int node) {
    int port = listener_.port();
    std::string drop = "2\r\n-1\r\n38400\r\nHostile BBS\r\n7\r\n" + name + "\r\n" + name +
                       "\r\n20\r\n30\r\n1\r\n" + std::to_string(node) + "\r\n";
    FILE* file = std::fopen((directory + "/door32." + std::to_string(node)).c_str(), "wb");
    std::fwrite(drop.data(), 1, drop.size(), file);
    std::fclose(file);
    door_ = std::make_unique<ChildProcess>(
        directory, std::vector<std::string>{kDoorProgram, "-d", "door32." + std::to_string(node),
                                            "-p", std::to_string(port)});
    line_ = listener_.Accept(std::chrono::seconds(20));
  }
  ~TelnetCaller() {
    if (line_ >= 0) ::close(line_);
  }
  bool connected() const { return line_ >= 0; }

  void Type(const std::string& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
      ssize_t n = ::write(line_, bytes.data() + done, bytes.size() - done);
      if (n <= 0) return;
      done += static_cast<std::size_t>(n);
    }
  }
  // Reads until `text` has arrived `times` times; false at the end of the line or after 30 s.
  bool WaitFor(const std::string& text, int times = 1) {
    for (;;) {
      int count = 0;
      for (auto at = received_.find(text); at != std::string::npos;
           at = received_.find(text, at + 1)) {
        ++count;
      }
      if (count >= times) return true;
      pollfd wait{line_, POLLIN, 0};
      if (::poll(&wait, 1, 30000) != 1) return false;
      char buffer[4096];
      ssize_t n = ::read(line_, buffer, sizeof buffer);
      if (n <= 0) return false;
      received_.append(buffer, static_cast<std::size_t>(n));
    }
  }
  // Hangs up and returns the door's exit status.
  int HangUp() {
    WaitFor("\x01never");  // reads to the end of the line
    ::shutdown(line_, SHUT_RDWR);
    return door_->Finish();
  }
  const std::string& received() const { return received_; }

 private:
  testing::LoopbackListener listener_;
  int line_ = -1;
  std::unique_ptr<ChildProcess> door_;
  std::string received_;
};

// The door's question to the caller's terminal at the start of a call (CHARSET=DETECT, and AUTO
// when nothing else decides), with its erasing: the door's own, and only there.
const std::string kCharsetProbe =
    std::string(CharsetProbe::kRequest) + std::string(CharsetProbe::kErase);

// The escape sequences and control bytes of `bytes` that the door's writer never makes.
std::vector<std::string> ForeignControls(const std::string& bytes) {
  static const std::regex kWriterSequence("^\x1b\\[(([0-9]+(;[0-9]+)*)?m|2J|H|[0-9]*C|K)");
  std::vector<std::string> foreign;
  std::size_t start = bytes.rfind(kCharsetProbe, 0) == 0 ? kCharsetProbe.size() : 0;
  for (std::size_t at = start; at < bytes.size(); ++at) {
    unsigned char c = static_cast<unsigned char>(bytes[at]);
    if (c == 0x1b) {
      std::smatch match;
      std::string rest = bytes.substr(at, 16);
      if (std::regex_search(rest, match, kWriterSequence)) {
        at += match.length(0) - 1;
      } else {
        foreign.push_back("ESC at " + std::to_string(at) + ": " + rest);
      }
    } else if ((c < 32 && c != '\r' && c != '\n' && c != '\b' && c != '\a' && c != '\f') ||
               c == 127 || c == 255) {
      foreign.push_back("byte " + std::to_string(c) + " at " + std::to_string(at));
    }
  }
  return foreign;
}

// The tokeniser can fail: what a hostile caller would send is caught, the writer's own is not.
TEST(HostileCallers, TheTokeniserTellsForeignSequencesFromTheWriters) {
  EXPECT_TRUE(
      ForeignControls("\x1b[0;1;37mHi\x1b[32m\x1b[2J\x1b[H\x1b[12C\x1b[K\r\n\a\b\f").empty());
  for (const char* bad :
       {"\x1b]0;t\x07", "\x1b[21t", "\x1bP$qm\x1b\\", "\x05", "\x1b[0;13p", "\xff"}) {
    EXPECT_FALSE(ForeignControls(bad).empty()) << bad;
  }
  EXPECT_TRUE(ForeignControls(kCharsetProbe + "\x1b[2J\x1b[H").empty());
  EXPECT_FALSE(ForeignControls("\x1b[2J" + kCharsetProbe).empty());
}

TEST(HostileCallers, CallerBSeesOnlyTheDoorsOwnSequences) {
  TempDir dir;
  dir.Write("MARVOLEN.CFG", testing::ConfigText{.bbs_name = "The Hostile BBS",
                                                .sysop_first = "Host",
                                                .sysop_last = "Sysop",
                                                .max_games = "10",
                                                .ascii_bulletin = "MVBULL.ASC",
                                                .ansi_bulletin = "MVBULL.ANS",
                                                .chat_lines = {"Hello there"}}
                                .Text());
  WriteIndex(dir, {Entry("JOHN DOE", "JANE ROE", "PL1", "0", 1)});
  WriteGame(dir, 1, GameInPlay("JOHN DOE", "JANE ROE"));
  const std::string hostile = HostileText();

  {
    TelnetCaller a(dir.path(), "JOHN DOE", 1);
    ASSERT_TRUE(a.connected());
    a.Type("\r\r");
    ASSERT_TRUE(a.WaitFor(kCommandPrompt)) << a.received();
    a.Type("M\r1\r");
    ASSERT_TRUE(a.WaitFor("Select an Option:")) << a.received();
    a.Type("L\r");
    a.Type(hostile + "\r");
    a.Type("\r");  // the key after the message
    ASSERT_TRUE(a.WaitFor("Select an Option:", 2)) << a.received();
    a.Type("F2-E3\r\r");
    ASSERT_TRUE(a.WaitFor(kCommandPrompt, 2)) << a.received();
    // A chat key full of the same bytes while the door "pages" the sysop (the "K" among them
    // ends the page), then Q.
    a.Type("P\r");
    ASSERT_TRUE(a.WaitFor("(K) Aborts .")) << a.received();
    a.Type(hostile);
    ASSERT_TRUE(a.WaitFor(kCommandPrompt, 3)) << a.received();
    a.Type("\rQ\r");
    EXPECT_EQ(a.HangUp(), 0);
    EXPECT_TRUE(ForeignControls(a.received()).empty());
  }
  GameRecord game = GameOnDisk(dir, 1);
  EXPECT_THAT(game.Player1Message, HasSubstr("Hi ")) << "the message was not stored";

  TelnetCaller b(dir.path(), "JANE ROE", 2);
  ASSERT_TRUE(b.connected());
  b.Type("\r\r");
  ASSERT_TRUE(b.WaitFor(kCommandPrompt)) << b.received();
  b.Type("M\r1\r");
  ASSERT_TRUE(b.WaitFor("Would you like to reply")) << b.received();
  // B replies with the same bytes, a lone LF ending the line; the echo is checked below too.
  b.Type("y\r" + hostile + "\n");
  b.Type("\r");
  ASSERT_TRUE(b.WaitFor("Select an Option:")) << b.received();
  b.Type("\r");
  ASSERT_TRUE(b.WaitFor(kCommandPrompt, 2)) << b.received();
  b.Type("G\r");
  b.HangUp();
  std::vector<std::string> foreign = ForeignControls(b.received());
  for (const std::string& what : foreign) ADD_FAILURE() << what;
  std::size_t escapes = std::count(b.received().begin(), b.received().end(), '\x1b');
  EXPECT_GT(escapes, 0u) << "the caller has ANSI; the writer's colours should be there";

  for (const char* name : {"MARVOLEN.LOG", "MVBULL.ASC", "MVBULL.ANS"}) {
    SCOPED_TRACE(name);
    std::string bytes = dir.Read(name);
    EXPECT_FALSE(bytes.empty());
    for (const std::string& what : ForeignControls(bytes)) ADD_FAILURE() << what;
    EXPECT_THAT(bytes, Not(HasSubstr("\a")));
    EXPECT_THAT(bytes, Not(HasSubstr("\b")));
    EXPECT_THAT(bytes, Not(HasSubstr("\f")));
    if (std::string(name) != "MVBULL.ANS") {
      EXPECT_THAT(bytes, Not(HasSubstr("\x1b")));
    }
  }
  std::printf(
      "hostile callers: %zu hostile bytes typed, %zu escape sequences reached caller B, "
      "all the door's own; 0 foreign controls in the log and bulletins\n",
      hostile.size(), escapes);
}

}  // namespace
}  // namespace marvolen::testing
