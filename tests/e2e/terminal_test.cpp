// The real door on real terminals: local calls (-L) in tmux windows, read back with capture-pane,
// and a caller on the Debian telnet client over a loopback socket. Also the character set a local
// call picks from the console's locale. The tmux and telnet tests skip when the program is
// missing (.ci/run installs both).
#include <arpa/inet.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/door_process.h"
#include "tests/support/loopback_listener.h"
#include "tests/support/temp_dir.h"
#include "tests/unit/doorkit/terminal_grid.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace marvolen {
namespace {

using testing::ChildProcess;
using testing::kCommandPrompt;
using testing::kDoorProgram;
using testing::RunToEnd;
using testing::TempDir;

constexpr const char* kLocale = "C.UTF-8";
constexpr const char* kNamePrompt = "Your first and last name? ";
constexpr auto kPatience = std::chrono::seconds(10);
constexpr auto kPollEvery = std::chrono::milliseconds(50);

std::string Repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

const std::string kDoubleRule = Repeat("\u2550", 79);  // CP437 205 in UTF-8

// The configuration of the samples with `library` as LibSetting5.
std::string Config(const std::string& library) {
  return "DEFAULT\r\nThe Terminal BBS\r\nTerm\r\nSysop\r\n" + library +
         "\r\n10\r\nNULL\r\nNULL\r\nHello there!\r\n";
}

// The full path of `program` on PATH, or "" when there is none.
std::string FindProgram(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    std::string candidate = (dir.empty() ? "." : dir) + "/" + program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

std::vector<std::string> Lines(const std::string& screen) {
  std::vector<std::string> lines;
  std::stringstream in(screen);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The screen line that starts with `start`, or "" when none does.
std::string LineStarting(const std::string& screen, const std::string& start) {
  for (const std::string& line : Lines(screen)) {
    if (line.rfind(start, 0) == 0) return line;
  }
  return "";
}

// The last line of `screen` that is not blank.
std::string LastLine(const std::string& screen) {
  std::string last;
  for (const std::string& line : Lines(screen)) {
    if (!line.empty()) last = line;
  }
  return last;
}

// Nothing on a screen that a terminal shows for bytes it did not understand: replacement
// characters, CP437 bytes in a UTF-8 terminal, escape sequences or telnet commands shown as text.
void ExpectClean(const std::string& screen) {
  for (const char* garbage : {"\uFFFD", "\u00FF", "\x1b", "[0;", "[2J", "^[", "\xFF"}) {
    EXPECT_THAT(screen, Not(HasSubstr(garbage))) << "found " << garbage << " in\n" << screen;
  }
}

// What a caller sees of a window copied with its colours (Tmux::Screen(name, true)): every
// cell's character, the colours of a character and the background of a blank. tmux's copy of
// a blank's unseen colour depends on how the cell was last cleared, so it is left out.
std::string Look(const std::string& coloured) {
  testing::TerminalGrid grid(100, 40, {});
  std::string bytes;
  for (char c : coloured) {
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  grid.Feed(bytes);
  return grid.Picture();
}

// A tmux server of the test's own (private socket, own configuration) with one session of
// 100 x 40 windows. Every program in it runs in the UTF-8 locale with TERM=xterm-256color, and a
// window whose program has ended stays readable.
//
// Each server of one test needs a `name` of its own: kill-server returns before the old server
// has gone, and a new session on its socket meanwhile fails ("server exited unexpectedly").
class Tmux {
 public:
  explicit Tmux(const TempDir& dir, const std::string& name = "tmux")
      : tmux_(FindProgram("tmux")), config_(dir.File("tmux.conf")) {
    // The server's socket lives in the test's directory and goes with it; a name of the test's
    // own when that path is too long for a socket.
    std::string socket = dir.File(name + ".sock");
    socket_ = socket.size() < 100
                  ? std::vector<std::string>{"-S", socket}
                  : std::vector<std::string>{
                        "-L", "marvolen-test-" + std::to_string(::getpid()) + "-" + name};
    dir.Write("tmux.conf",
              "set -g remain-on-exit on\nset -g status off\nset -g default-size 100x40\n"
              "set -g default-terminal xterm-256color\nset -g history-limit 100\n");
  }
  ~Tmux() {
    if (started_) Run({"kill-server"});
  }

  // Starts `command` in `directory` in a new window `name`.
  bool Open(const std::string& name, const std::string& directory, const std::string& command) {
    std::vector<std::string> args =
        started_ ? std::vector<std::string>{"new-window", "-d", "-t", "marvolen"}
                 : std::vector<std::string>{"new-session", "-d",  "-s", "marvolen",
                                            "-x",          "100", "-y", "40"};
    for (const char* arg : {"-n", name.c_str(), "-c", directory.c_str(), command.c_str()}) {
      args.push_back(arg);
    }
    started_ = true;
    return Run(args).status == 0;
  }
  // Types `text` as it is.
  void Type(const std::string& name, const std::string& text) {
    Run({"send-keys", "-t", Target(name), "-l", text});
  }
  // Presses one named key ("Enter", "C-]").
  void Press(const std::string& name, const std::string& key) {
    Run({"send-keys", "-t", Target(name), key});
  }
  // What the window shows, one line per row, trailing blanks removed; with `colours`, tmux's
  // escape sequences for the attributes as well.
  std::string Screen(const std::string& name, bool colours = false) {
    std::vector<std::string> args{"capture-pane", "-p", "-t", Target(name)};
    if (colours) args.push_back("-e");
    return Run(args).output;
  }
  // Polls the window until it shows `wanted` (`times` times; a prompt's trailing blanks are not
  // on the screen); a failure when kPatience runs out first. Returns the screen last read.
  std::string WaitFor(const std::string& name, const std::string& wanted, int times = 1) {
    std::string text = wanted.substr(0, wanted.find_last_not_of(' ') + 1);
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    for (;;) {
      std::string screen = Screen(name);
      if (Count(screen, text) >= times) return screen;
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << name << " never showed \"" << text << "\":\n" << screen;
        return screen;
      }
      Poll();
    }
  }
  // Polls the window until its last line (the one the cursor is on) ends with `prompt`.
  std::string WaitForPrompt(const std::string& name, const std::string& prompt) {
    std::string text = prompt.substr(0, prompt.find_last_not_of(' ') + 1);
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    for (;;) {
      std::string screen = Screen(name);
      std::string last = LastLine(screen);
      if (last.size() >= text.size() &&
          last.compare(last.size() - text.size(), text.size(), text) == 0) {
        return screen;
      }
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << name << " never prompted \"" << text << "\":\n" << screen;
        return screen;
      }
      Poll();
    }
  }
  // The exit status of the window's program once it has ended, or -1 when it is still running
  // after kPatience.
  int ExitStatus(const std::string& name) {
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    for (;;) {
      std::string dead =
          Run({"display-message", "-p", "-t", Target(name), "#{pane_dead} #{pane_dead_status}"})
              .output;
      if (dead.rfind("1 ", 0) == 0) return std::atoi(dead.c_str() + 2);
      if (std::chrono::steady_clock::now() > deadline) return -1;
      Poll();
    }
  }

  static int Count(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos;
         at = text.find(part, at + part.size())) {
      ++count;
    }
    return count;
  }

 private:
  std::string Target(const std::string& name) const { return "marvolen:" + name; }
  testing::Finished Run(const std::vector<std::string>& args) {
    // tmux and everything it starts: the UTF-8 locale, and never the tester's own tmux.
    std::vector<std::string> argv{"/usr/bin/env", "-u", "LC_ALL", "-u", "LC_CTYPE", "-u", "TMUX"};
    argv.push_back(std::string("LANG=") + kLocale);
    argv.push_back(tmux_);
    argv.push_back("-u");
    argv.insert(argv.end(), socket_.begin(), socket_.end());
    argv.push_back("-f");
    argv.push_back(config_);
    argv.insert(argv.end(), args.begin(), args.end());
    return RunToEnd("/", argv);
  }
  // Waits for the program under test; a short poll, never a fixed long sleep.
  static void Poll() { ::poll(nullptr, 0, static_cast<int>(kPollEvery.count())); }

  std::string tmux_;
  std::string config_;
  std::vector<std::string> socket_;
  bool started_ = false;
};

// Checks the board row of `letter` on `screen`: the label in its margin and, for columns 0 to 7,
// a piece ('O') or nothing in the middle of the square, at 6 + 3c counted from 0.
void ExpectRow(const std::string& screen, char letter, const std::string& squares) {
  SCOPED_TRACE(std::string("row ") + letter);
  std::string line;
  for (const std::string& candidate : Lines(screen)) {
    if (candidate.rfind(std::string("  ") + letter, 0) == 0 &&
        (candidate.size() == 3 || candidate[3] == ' ')) {
      line = candidate;
    }
  }
  ASSERT_FALSE(line.empty()) << screen;
  line.resize(std::max<std::size_t>(line.size(), 6 + 3 * 8), ' ');  // trailing blanks come trimmed
  for (std::size_t c = 0; c < 8; ++c) {
    std::size_t at = 6 + 3 * c;
    ASSERT_GT(line.size(), at + 1);
    EXPECT_EQ(line[at - 1], ' ');
    EXPECT_EQ(line[at], squares[c] == 'O' ? 'O' : ' ') << "column " << c << ": " << line;
    EXPECT_EQ(line[at + 1], ' ');
  }
}

// Two local callers in two windows: begin, join, a move, the board in colour. `library` is
// LibSetting5 and `door` the command line of each window's door. `redrawn`, when given, gets
// the first caller's window after the move, copied with its colours.
void BeginJoinAndMove(const std::string& library, const std::string& door, TempDir& dir,
                      std::string* redrawn = nullptr) {
  dir.Write("MARVOLEN.CFG", Config(library));
  Tmux tmux(dir);

  // Window 1: the first caller begins a game.
  ASSERT_TRUE(tmux.Open("alice", dir.path(), door));
  tmux.WaitForPrompt("alice", kNamePrompt);
  tmux.Type("alice", "Alice One");
  tmux.Press("alice", "Enter");
  tmux.WaitFor("alice", "Press any key . . .");
  tmux.Press("alice", "Enter");
  tmux.WaitFor("alice", "Gee!  It's not your move");
  tmux.Press("alice", "Enter");
  std::string menu = tmux.WaitForPrompt("alice", kCommandPrompt);
  std::vector<std::string> rows = Lines(menu);
  ASSERT_GT(rows.size(), 5u) << menu;
  EXPECT_EQ(rows[5], kDoubleRule) << menu;  // the menu's double rule, whole and in UTF-8
  EXPECT_THAT(menu, HasSubstr("[B]egin a new game and wait")) << menu;
  ExpectClean(menu);
  tmux.Type("alice", "B");
  tmux.Press("alice", "Enter");
  tmux.WaitFor("alice", "Now wait for another user to join your game.");
  tmux.Press("alice", "Enter");
  tmux.WaitForPrompt("alice", kCommandPrompt);

  // Window 2: a second local caller joins it.
  ASSERT_TRUE(tmux.Open("bob", dir.path(), door));
  tmux.WaitForPrompt("bob", kNamePrompt);
  tmux.Type("bob", "Bob Two");
  tmux.Press("bob", "Enter");
  tmux.WaitFor("bob", "Press any key . . .");
  tmux.Press("bob", "Enter");
  tmux.WaitFor("bob", "The following games need a Player to get going: 1, and that's it.");
  tmux.Press("bob", "Enter");
  tmux.WaitForPrompt("bob", kCommandPrompt);
  tmux.Type("bob", "J");
  tmux.Press("bob", "Enter");
  tmux.WaitForPrompt("bob", "Join Game [ 1 ] against (ALICE ONE)  [Y]/N/Q ? ");
  tmux.Press("bob", "Enter");
  tmux.WaitFor("bob", "Your name has been added.  Now wait for ALICE ONE to make");
  tmux.Press("bob", "Enter");
  tmux.WaitForPrompt("bob", kCommandPrompt);
  tmux.Type("bob", "G");
  tmux.Press("bob", "Enter");
  EXPECT_EQ(tmux.ExitStatus("bob"), 0);
  EXPECT_THAT(tmux.Screen("bob"), HasSubstr("Thanks for calling!"));

  // Window 1 again: the first caller moves F2-E3.
  tmux.Type("alice", "M");
  tmux.Press("alice", "Enter");
  tmux.WaitForPrompt("alice", "[ENTER]=none ?");
  tmux.Type("alice", "1");
  tmux.Press("alice", "Enter");
  tmux.WaitFor("alice", "TO MOVE: ALICE ONE");
  tmux.WaitForPrompt("alice", "(ENTER)=Quit ? ");
  tmux.Type("alice", "F2-E3");
  tmux.Press("alice", "Enter");
  std::string board = tmux.WaitFor("alice", "MOVES:  1");
  SCOPED_TRACE(board);
  EXPECT_NE(LineStarting(board, "      0  1  2  3  4  5  6  7       [ ---  Marvolen Ver 3.4 --- ]"),
            "");
  ExpectRow(board, 'A', " O O O O");
  ExpectRow(board, 'B', "O O O O ");
  ExpectRow(board, 'C', " O O O O");
  ExpectRow(board, 'D', "        ");
  ExpectRow(board, 'E', "   O    ");
  ExpectRow(board, 'F', "O   O O ");
  ExpectRow(board, 'G', " O O O O");
  ExpectRow(board, 'H', "O O O O ");
  EXPECT_THAT(LineStarting(board, "  A  "), HasSubstr("BLUE: BOB TWO Home=Top"));
  EXPECT_THAT(LineStarting(board, "  B  "), HasSubstr("WHITE: ALICE ONE Home=Bottom"));
  EXPECT_THAT(LineStarting(board, "  C  "), HasSubstr("TO MOVE: BOB TWO"));
  EXPECT_THAT(LineStarting(board, "  F  "), HasSubstr("MOVES:  1"));
  ExpectClean(board);

  // In colour: squares on red and cyan backgrounds, WHITE's men in white, BLUE's in cyan (as a
  // caller sees the cells: Look's picture, a blank by its background, a piece by its colours).
  int rows_seen = 0;
  for (const std::string& row : Lines(Look(tmux.Screen("alice", true)))) {
    if (row.rfind(" 0 0A", 0) == 0) {  // the row of A: two blanks and its green letter
      EXPECT_THAT(row, HasSubstr(" 6 6 6")) << row;
      EXPECT_THAT(row, HasSubstr(" 1O16b 1")) << row;
      ++rows_seen;
    }
    if (row.rfind(" 0 0E", 0) == 0) {
      EXPECT_THAT(row, HasSubstr(" 1O17b 1")) << row;
      ++rows_seen;
    }
  }
  EXPECT_EQ(rows_seen, 2);

  // The board after the move went out as the cells that changed (see LookAgain).
  if (redrawn != nullptr) *redrawn = tmux.Screen("alice", true);

  tmux.Press("alice", "Enter");
  tmux.WaitForPrompt("alice", kCommandPrompt);
  tmux.Type("alice", "G");
  tmux.Press("alice", "Enter");
  EXPECT_EQ(tmux.ExitStatus("alice"), 0);
}

// The second caller of BeginJoinAndMove calls again and looks at the game, drawn after his
// menu: every cell and its colours look as on the first caller's board after the move
// (`redrawn`), which went out as the cells that changed.
void LookAgain(TempDir& dir, const std::string& door, const std::string& redrawn) {
  Tmux tmux(dir, "again");
  ASSERT_TRUE(tmux.Open("bob-again", dir.path(), door));
  tmux.WaitForPrompt("bob-again", kNamePrompt);
  tmux.Type("bob-again", "Bob Two");
  tmux.Press("bob-again", "Enter");
  tmux.WaitFor("bob-again", "Press any key . . .");
  tmux.Press("bob-again", "Enter");
  tmux.WaitFor("bob-again", "Yo! It's your move in game:");
  tmux.Press("bob-again", "Enter");
  tmux.WaitForPrompt("bob-again", kCommandPrompt);
  tmux.Type("bob-again", "M");
  tmux.Press("bob-again", "Enter");
  tmux.WaitForPrompt("bob-again", "[ENTER]=none ?");
  tmux.Type("bob-again", "1");
  tmux.Press("bob-again", "Enter");
  tmux.WaitFor("bob-again", "TO MOVE: BOB TWO");
  tmux.WaitForPrompt("bob-again", "(ENTER)=Quit ? ");
  // The time of the last move is the one the game was saved with when the first caller left it.
  auto without_time = [](std::string screen) {
    std::size_t at = screen.find("LAST MOVE: ");
    if (at != std::string::npos) screen.replace(at + 11, 17, "MM-DD-YY HH:MM:SS");
    return screen;
  };
  EXPECT_EQ(Look(without_time(tmux.Screen("bob-again", true))), Look(without_time(redrawn)));
  tmux.Press("bob-again", "Enter");
  tmux.WaitForPrompt("bob-again", kCommandPrompt);
  tmux.Type("bob-again", "G");
  tmux.Press("bob-again", "Enter");
  EXPECT_EQ(tmux.ExitStatus("bob-again"), 0) << tmux.Screen("bob-again");
}

TEST(TerminalTest, BeginJoinAndMoveInTmuxWindows) {
  if (FindProgram("tmux").empty()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  const std::string door = std::string("exec ") + kDoorProgram + " -L";
  std::string redrawn;
  BeginJoinAndMove("DEFAULT", door, dir, &redrawn);
  LookAgain(dir, door, redrawn);
}

// The same with CHARSET=DETECT and the door's own locale saying C: only tmux's answer to the
// door's question can make it UTF-8, and the rules and the board show as in UTF-8.
TEST(TerminalTest, BeginJoinAndMoveInTmuxWindowsWithDetect) {
  if (FindProgram("tmux").empty()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  BeginJoinAndMove("CHARSET=DETECT", std::string("exec env LANG=C ") + kDoorProgram + " -L", dir);
  std::string log = dir.Read("MARVOLEN.LOG");
  EXPECT_EQ(
      Tmux::Count(log, "Node 0: Character set UTF-8: the terminal put the cursor in column 2"), 2)
      << log;
}

TEST(TerminalTest, TelnetClientOnALoopbackSocket) {
  if (FindProgram("tmux").empty()) GTEST_SKIP() << "tmux is not installed";
  std::string telnet = FindProgram("telnet");
  if (telnet.empty()) GTEST_SKIP() << "telnet is not installed";
  TempDir dir;
  dir.Write("MARVOLEN.CFG", Config("CHARSET=UTF8"));
  // Telnet line, socket handle given again by -s, ANSI, node 4.
  dir.Write("DOOR32.SYS",
            "2\r\n-1\r\n38400\r\nThe Terminal BBS\r\n7\r\nUNKNOWN\r\nTina Telnet\r\n20\r\n30\r\n"
            "1\r\n4\r\n");
  testing::LoopbackListener listener;
  ASSERT_GT(listener.port(), 0);
  Tmux tmux(dir);
  ASSERT_TRUE(tmux.Open("caller", dir.path(),
                        "exec " + telnet + " 127.0.0.1 " + std::to_string(listener.port())));
  int line = listener.Accept(std::chrono::duration_cast<std::chrono::milliseconds>(kPatience));
  ASSERT_GE(line, 0) << tmux.Screen("caller");
  // The door inherits the connection as it would from a BBS; nothing else of the test's.
  ASSERT_EQ(::fcntl(line, F_SETFD, 0), 0);
  ChildProcess door(dir.path(), {kDoorProgram, "-s", std::to_string(line), "-d", "DOOR32.SYS"});
  ::close(line);
  ASSERT_TRUE(door.started());

  tmux.WaitFor("caller", "Press any key . . .");
  // The client starts in line mode: its Enter is CR LF.
  tmux.Press("caller", "Enter");
  tmux.WaitFor("caller", "Gee!  It's not your move");
  // Character mode: the client now sends IAC DO SGA and IAC DO ECHO, and CR NUL for Enter,
  // and leaves the echo to the door.
  tmux.Press("caller", "C-]");
  tmux.WaitForPrompt("caller", "telnet> ");
  tmux.Type("caller", "mode character");
  tmux.Press("caller", "Enter");
  tmux.Press("caller", "Enter");
  std::string menu = tmux.WaitForPrompt("caller", kCommandPrompt);
  std::vector<std::string> rows = Lines(menu);
  ASSERT_GT(rows.size(), 5u) << menu;
  EXPECT_EQ(rows[1].rfind("The Terminal BBS ", 0), 0u) << menu;
  EXPECT_EQ(rows[5], kDoubleRule) << menu;
  EXPECT_THAT(menu, HasSubstr("\n[G]oobye (Hang Up)\n")) << menu;
  EXPECT_EQ(LastLine(menu), "(30 min. left) Enter Marvolen Door Command?") << menu;
  ExpectClean(menu);

  tmux.Type("caller", "G");
  tmux.Press("caller", "Enter");
  std::string goodbye = tmux.WaitFor("caller", "Connection closed by foreign host.");
  EXPECT_THAT(goodbye, HasSubstr("Enter Marvolen Door Command? G\n")) << goodbye;
  EXPECT_THAT(goodbye, HasSubstr("Thanks for calling!")) << goodbye;
  ExpectClean(goodbye);
  EXPECT_EQ(door.Finish(), 0);
  EXPECT_EQ(tmux.ExitStatus("caller"), 0);
}

// A local call on pipes: the menu's double rule as the console's locale and LibSetting5 pick it.
TEST(TerminalTest, LocalCallFollowsTheLocaleUnlessTheSettingSays) {
  struct Row {
    std::vector<std::string> locale;  // LC_ALL, LC_CTYPE and LANG, as far as they are set
    const char* library;
    bool utf8;
  };
  const Row rows[] = {
      {{"LANG=C.UTF-8"}, "DEFAULT", true},
      {{"LANG=xx_YY.utf8"}, "DEFAULT", true},  // not installed here: the name says it
      {{"LANG=C"}, "DEFAULT", false},
      {{}, "DEFAULT", false},
      {{"LANG=C.UTF-8", "LC_ALL=C"}, "DEFAULT", false},  // LC_ALL comes first
      {{"LANG=C", "LC_CTYPE=C.UTF-8"}, "DEFAULT", true},
      {{"LANG=C.UTF-8"}, "CHARSET=CP437", false},
      {{"LANG=C"}, "CHARSET=UTF8", true},
  };
  for (const Row& row : rows) {
    std::vector<std::string> argv{"/usr/bin/env", "-u", "LC_ALL", "-u", "LC_CTYPE", "-u", "LANG"};
    std::string what = row.library;
    for (const std::string& variable : row.locale) {
      argv.push_back(variable);
      what += " " + variable;
    }
    SCOPED_TRACE(what);
    for (const char* arg : {"TERM=dumb", kDoorProgram, "-L"}) argv.push_back(arg);  // no colour
    TempDir dir;
    dir.Write("MARVOLEN.CFG", Config(row.library));
    ChildProcess door(dir.path(), argv);
    ASSERT_TRUE(door.started());
    door.Type("Lou Local\r\r\rG\r");
    EXPECT_EQ(door.Finish(), 0) << door.output();
    std::string rule = row.utf8 ? kDoubleRule : std::string(79, '\xCD');
    EXPECT_THAT(door.output(), HasSubstr("\r\n" + rule + "\r\n")) << door.output();
  }
}

}  // namespace
}  // namespace marvolen
