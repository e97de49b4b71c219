// The real marvo34 and mvkill meeting the mistakes a sysop makes while setting the door up: a
// game folder first tried as root and then used by the BBS's user, a MaxGames that is not a
// number, a configuration saved by Windows Notepad, mvkill started from the wrong folder.
//
// Where a test needs a user other than the owner of the files, a test run as root starts the
// program as nobody (from a copy of it that nobody may run); otherwise the files are made
// read-only, which refuses their owner just the same.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "common/game_file_name.h"
#include "game/game_index.h"
#include "game/game_record.h"
#include "platform/files.h"
#include "tests/support/config_text.h"
#include "tests/support/door_process.h"
#include "tests/support/lobby_files.h"
#include "tests/support/temp_dir.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace marvolen {
namespace {

using testing::Door32Sys;
using testing::TempDir;

constexpr uid_t kNobody = 65534;

struct Ran {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs `argv` in `dir` with `input` as its whole standard input; as nobody when `other_user` and
// the test runs as root. A program still running after `patience` is killed (status 128 + 9).
// With `keep_input_open` the caller's line stays open (no end of input) until the program ends.
Ran RunProgram(const std::string& dir, std::vector<std::string> argv, const std::string& input,
               bool other_user = false, std::chrono::seconds patience = std::chrono::seconds(30),
               bool keep_input_open = false) {
  int in[2], out[2], err[2];
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
    return {};
  }
  pid_t child = ::fork();
  if (child == 0) {
    ::dup2(in[0], STDIN_FILENO);
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    if (other_user && ::geteuid() == 0) {
      if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
        ::_exit(125);
      }
    }
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    std::vector<char*> args;
    for (std::string& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  ::signal(SIGPIPE, SIG_IGN);
  if (!input.empty() && ::write(in[1], input.data(), input.size()) < 0) {
    // The program has gone already; its status tells.
  }
  if (!keep_input_open) ::close(in[1]);
  Ran ran;
  const auto deadline = std::chrono::steady_clock::now() + patience;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* into[2] = {&ran.out, &ran.err};
  int open = 2;
  while (open > 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      ::kill(child, SIGKILL);
      break;
    }
    if (::poll(fds, 2, static_cast<int>(left.count())) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        into[i]->append(buffer, static_cast<std::size_t>(n));
      } else {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  for (pollfd& fd : fds) {
    if (fd.fd >= 0) ::close(fd.fd);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  if (keep_input_open) ::close(in[1]);
  ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return ran;
}

// Runs `argv` in `dir` on a pseudo-terminal that is its standard input, output and error, as on
// the terminal of a sysop who tries the door by hand or of a BBS that starts it on a pty; `input`
// is typed first. Returns all the terminal showed (in `out`) and the status.
Ran RunOnTerminal(const std::string& dir, std::vector<std::string> argv, const std::string& input) {
  Ran ran;
  int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return ran;
  std::string slave = ::ptsname(master);
  pid_t child = ::fork();
  if (child == 0) {
    ::setsid();
    int fd = ::open(slave.c_str(), O_RDWR);  // becomes the controlling terminal
    if (fd < 0 || ::chdir(dir.c_str()) != 0) ::_exit(126);
    for (int to : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) ::dup2(fd, to);
    std::vector<char*> args;
    for (std::string& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  if (!input.empty() && ::write(master, input.data(), input.size()) < 0) {
    // The program has gone already; its status tells.
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd ready{master, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) != 1) {
      ::kill(child, SIGKILL);
      break;
    }
    char buffer[4096];
    ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) break;  // EIO once the program has closed the slave
    ran.out.append(buffer, static_cast<std::size_t>(n));
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(master);
  ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return ran;
}

// The names in `dir`.
std::set<std::string> Names(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

void Mode(const std::string& path, mode_t mode) { ASSERT_EQ(::chmod(path.c_str(), mode), 0); }

// A copy of the program that any user may run, in a folder any user may enter.
struct Programs {
  Programs() {
    Mode(bin.path(), 0755);
    for (const char* program : {testing::kDoorProgram, testing::kMvkillProgram}) {
      std::filesystem::path to =
          std::filesystem::path(bin.path()) / std::filesystem::path(program).filename();
      std::filesystem::copy_file(program, to);
      Mode(to.string(), 0755);
    }
  }
  std::string door() const { return bin.File("marvo34"); }
  std::string mvkill() const { return bin.File("mvkill"); }
  TempDir bin;
};

const std::string kConfig =
    "DEFAULT\r\nThe Setup BBS\r\nSet\r\nUp\r\nDEFAULT\r\n10\r\nNULL\r\nNULL\r\n";

TEST(SysopMistakes, AFolderFirstTriedAsAnotherUserStopsTheDoorAtOnceSayingWhy) {
  Programs programs;
  TempDir dir;
  Mode(dir.path(), 0755);
  dir.Write("MARVOLEN.CFG", kConfig);
  dir.Write("door32.sys", Door32Sys("JOHN DOE", 1));
  // The first call, by the owner of the folder, makes the lock file and the log.
  Ran first = RunProgram(dir.path(), {programs.door(), "-d", "door32.sys"}, "\r\r");
  ASSERT_EQ(first.status, 2) << first.err;
  ASSERT_TRUE(dir.Exists("MARVOLEN.LCK"));
  const std::string log = dir.Read("MARVOLEN.LOG");
  Mode(dir.File("MARVOLEN.LCK"), 0444);
  Mode(dir.path(), 0555);
  const std::set<std::string> before = Names(dir.path());

  // The BBS's user cannot write the lock file: one line on standard error, nothing else.
  Ran refused = RunProgram(dir.path(), {programs.door(), "-d", "door32.sys"}, "\r\r", true);
  Mode(dir.path(), 0755);
  EXPECT_EQ(refused.status, 64);
  EXPECT_EQ(refused.out, "");
  const std::string folder = std::filesystem::canonical(dir.path()).string();
  EXPECT_EQ(refused.err, "marvo34: cannot write MARVOLEN.LCK in " + folder +
                             ": Permission denied (the user the BBS runs doors as must be able "
                             "to write there)\n");
  EXPECT_EQ(Names(dir.path()), before);
  EXPECT_EQ(dir.Read("MARVOLEN.LOG"), log);
}

// A web page in a folder that is not there is warned of when either program starts, and at Q and
// in the daily run it is logged and skipped: the page is an extension, so the caller leaves as
// ever and the run completes, with both bulletins written.
TEST(SysopMistakes, AWebPageInAFolderThatIsNotThereIsWarnedOfAndSkipped) {
  TempDir dir;
  dir.Write("MARVOLEN.CFG",
            "DEFAULT\r\nThe Setup BBS\r\nSet\r\nUp\r\nDEFAULT\r\n10\r\n"
            "MVBULL.ASC\r\nMVBULL.ANS\r\n");
  dir.Write("MARVOLEN.INI", "[web]\r\nhtml_bulletin = nowhere/marvolen.html\r\n");
  dir.Write("door32.sys", Door32Sys("JOHN DOE", 1));
  testing::WriteGame(dir, 1, testing::GameInPlay("JOHN DOE", "JANE ROE"));
  testing::WriteIndex(dir, {testing::Entry("JOHN DOE", "JANE ROE", "PL1", "0", 2)});
  const std::string warning =
      "[web] html_bulletin nowhere/marvolen.html: the folder nowhere does not exist - the web "
      "page is not written until it does";
  const std::string skipped =
      "nowhere/marvolen.html could not be written (error 76: Path not found.) - the web page was "
      "left as it was";

  Ran door = RunProgram(dir.path(), {testing::kDoorProgram, "-d", "door32.sys"}, "\r\rQ\r");
  EXPECT_EQ(door.status, 0) << door.out;
  EXPECT_EQ(door.err, "marvo34: warning: " + warning + "\n");
  EXPECT_THAT(door.out, Not(HasSubstr("Program failure"))) << door.out;
  std::string log = dir.Read("MARVOLEN.LOG");
  EXPECT_THAT(log, HasSubstr("Node 1: " + warning + "\r\n")) << log;
  EXPECT_THAT(log, HasSubstr("Node 1: " + skipped + "\r\n")) << log;
  EXPECT_THAT(dir.Read("MVBULL.ASC"), HasSubstr("JOHN DOE"));
  EXPECT_THAT(dir.Read("MVBULL.ANS"), HasSubstr("JOHN DOE"));

  dir.Write("MVBULL.ASC", "");
  Ran run = RunProgram(dir.path(), {testing::kMvkillProgram}, "");
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_THAT(run.out, HasSubstr("Warning: " + warning + "\n")) << run.out;
  EXPECT_THAT(run.out, HasSubstr("Maintenance completed")) << run.out;
  log = dir.Read("MARVOLEN.LOG");
  EXPECT_THAT(log, HasSubstr("\r\n" + warning + "\r\n")) << log;
  EXPECT_THAT(log, HasSubstr("\r\n" + skipped + "\r\n")) << log;
  EXPECT_THAT(dir.Read("MVBULL.ASC"), HasSubstr("JOHN DOE"));
  EXPECT_FALSE(dir.Exists("nowhere"));
}

// mvkill in a game folder it cannot write says what the door says, instead of an "Oops! Error
// 75" with nothing logged, and adds nothing.
TEST(SysopMistakes, MvkillInAFolderItCannotWriteSaysWhatTheDoorSays) {
  Programs programs;
  TempDir dir;
  dir.Write("MARVOLEN.CFG", kConfig);
  testing::WriteGame(dir, 1, testing::GameInPlay("JOHN DOE", "JANE ROE"));
  for (const char* name : {"MARVOLEN.CFG", "MARVOLEN.001"}) Mode(dir.File(name), 0644);
  Mode(dir.path(), 0555);
  const std::set<std::string> before = Names(dir.path());
  Ran run = RunProgram(dir.path(), {programs.mvkill()}, "", true);
  Ran door = RunProgram(dir.path(), {programs.door(), "-d", "door32.sys"}, "", true);
  Mode(dir.path(), 0755);
  const std::string folder = std::filesystem::canonical(dir.path()).string();
  const std::string said = "cannot write MARVOLEN.LCK in " + folder +
                           ": Permission denied (the user the BBS runs doors as must be able to "
                           "write there)\n";
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "mvkill: " + said);
  EXPECT_EQ(door.err, "marvo34: " + said);
  EXPECT_EQ(Names(dir.path()), before);
}

TEST(SysopMistakes, AGameFileTheDoorCannotWriteIsAnAccessErrorAtOnceNotABusyGame) {
  Programs programs;
  TempDir dir;
  Mode(dir.path(), 0777);
  dir.Write("MARVOLEN.CFG", kConfig);
  dir.Write("door32.sys", Door32Sys("JOHN DOE", 1));
  testing::WriteGame(dir, 1, testing::GameInPlay("JOHN DOE", "JANE ROE"));
  testing::WriteIndex(dir, {testing::Entry("JOHN DOE", "JANE ROE", "PL1", "0", 2)});
  for (const char* name : {"MARVOLEN.CFG", "door32.sys", "MARVOLEN.NDX"}) {
    Mode(dir.File(name), 0644);
  }
  Mode(dir.File(GameFileName(1)), 0444);
  const std::string bytes = dir.Read(GameFileName(1));

  // Without the lock retries' 150 seconds: the report comes at once.
  Ran call = RunProgram(dir.path(), {programs.door(), "-d", "door32.sys"}, "\r\rM\r1\r", true,
                        std::chrono::seconds(20));
  EXPECT_EQ(call.status, 1) << call.out;
  EXPECT_THAT(call.out,
              HasSubstr("Loading Game information Path/File access error.\r\n"
                        "Please notify SysOp: Program failure in Main Module of Marvolen.\r\n"
                        "Error # 75 in line 4.\r\n"))
      << call.out;
  EXPECT_THAT(call.out, Not(HasSubstr("somebody is already in that game")));
  // One log line names the file and the system's reason.
  EXPECT_THAT(dir.Read("MARVOLEN.LOG"),
              HasSubstr("Node 1: Error # 75 in line 4 (make a move): Path/File access error. "
                        "open MARVOLEN.001: Permission denied\r\n"))
      << dir.Read("MARVOLEN.LOG");
  EXPECT_EQ(dir.Read(GameFileName(1)), bytes);
}

TEST(SysopMistakes, AMaxGamesThatIsNotANumberStopsBothProgramsNamingLineSix) {
  TempDir dir;
  dir.Write(
      "MARVOLEN.CFG",
      testing::ConfigText{
          .bbs_name = "The Setup BBS", .sysop_first = "Set", .sysop_last = "Up", .max_games = "ten"}
          .Text());
  dir.Write("door32.sys", Door32Sys("JOHN DOE", 1));
  const std::string named = "MARVOLEN.CFG: line 6 (MaxGames) must be a whole number, not \"ten\"";

  Ran door = RunProgram(dir.path(), {testing::kDoorProgram, "-d", "door32.sys"}, "\r\r");
  EXPECT_EQ(door.status, 1);
  EXPECT_THAT(door.out, Not(HasSubstr("Courtesy of"))) << "no banner before the stop";
  EXPECT_THAT(door.out, HasSubstr("Error # 13 in line 1.")) << door.out;
  EXPECT_EQ(door.err, "marvo34: " + named + "\n");

  Ran run = RunProgram(dir.path(), {testing::kMvkillProgram}, "");
  EXPECT_EQ(run.status, 2);
  EXPECT_THAT(run.out, HasSubstr("Oops!  Error  13 Occurred! in line  1 ")) << run.out;

  // Both reports are in the log, where a sysop who only reads the log finds them.
  const std::string log = dir.Read("MARVOLEN.LOG");
  EXPECT_THAT(log,
              HasSubstr("Node 1: Error # 13 in line 1 (start-up): MaxGames in the configuration is "
                        "not a whole number. " +
                        named + "\r\n"))
      << log;
  EXPECT_THAT(log,
              HasSubstr("Error 13 in line 1 (start-up): MaxGames in the configuration is not a "
                        "number - " +
                        named + "\r\n"))
      << log;
}

// A configuration that stops the door once the caller's line is open, run on a terminal: the
// three report lines first, then the detail for the sysop, every line ending in CR LF (the door
// holds the terminal raw, where a bare LF would start the next line at the last one's end).
TEST(SysopMistakes, AStartUpReportOnATerminalShowsItsDetailAfterItsThreeLines) {
  struct Row {
    const char* max_games_on;  // line 6 onwards of MARVOLEN.CFG
    const char* report;
    const char* detail;
  } rows[] = {
      {"10\r\n",
       "Input past end of file.\r\nPlease notify SysOp: Program failure in Main Module "
       "of Marvolen.\r\nError # 62 in line 1.\r\n",
       "marvo34: MARVOLEN.CFG ends before line 7 (lines 1 to 8 are needed)\r\n"},
      {"ten\r\nNULL\r\nNULL\r\n",
       "MaxGames in the configuration is not a whole number.\r\nPlease notify SysOp: Program "
       "failure in Main Module of Marvolen.\r\nError # 13 in line 1.\r\n",
       "marvo34: MARVOLEN.CFG: line 6 (MaxGames) must be a whole number, not \"ten\"\r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.max_games_on);
    TempDir dir;
    dir.Write("MARVOLEN.CFG", std::string("DEFAULT\r\nThe Setup BBS\r\nSet\r\nUp\r\nDEFAULT\r\n") +
                                  row.max_games_on);
    dir.Write("door32.sys", Door32Sys("JOHN DOE", 1));
    Ran door = RunOnTerminal(dir.path(), {testing::kDoorProgram, "-d", "door32.sys"}, "");
    EXPECT_EQ(door.status, 1) << door.out;
    EXPECT_THAT(door.out, HasSubstr(std::string(row.report) + row.detail)) << door.out;
    for (std::size_t at = door.out.find('\n'); at != std::string::npos;
         at = door.out.find('\n', at + 1)) {
      EXPECT_TRUE(at > 0 && door.out[at - 1] == '\r') << "a bare LF at " << at << ": " << door.out;
    }
  }
}

TEST(SysopMistakes, AConfigurationSavedWithAByteOrderMarkWorks) {
  TempDir dir;
  dir.Write("MARVOLEN.CFG", "\xEF\xBB\xBF" + kConfig);
  // No -d: the first line, DEFAULT, sends the door looking for a drop file in the folder.
  dir.Write("DOOR32.SYS", Door32Sys("JOHN DOE", 1));
  Ran door = RunProgram(dir.path(), {testing::kDoorProgram}, "\r\r");
  EXPECT_EQ(door.status, 2) << door.err;
  EXPECT_THAT(door.out, HasSubstr(testing::kCommandPrompt)) << door.err;
  EXPECT_THAT(dir.Read("MARVOLEN.LOG"), HasSubstr("Node 1: JOHN DOE entered Marvolen Door"));
}

TEST(SysopMistakes, MvkillStartedFromAnotherFolderStopsBeforeWritingAnything) {
  TempDir games;
  games.Write("MARVOLEN.CFG", kConfig);
  GameRecord game;
  ResetGameRecord(game);
  SetInitialPosition(game);
  game.Player1Name = "GIVEN";
  game.Player2Name = "UP";
  game.Turn = 4;
  games.Write(GameFileName(1), PackGameRecord(game));
  const std::set<std::string> games_before = Names(games.path());
  const std::string there = std::filesystem::canonical(games.path()).string();

  TempDir home;  // the sysop's home folder, say: not a Marvolen file in it
  const std::string here = std::filesystem::canonical(home.path()).string();
  Ran run = RunProgram(home.path(), {testing::kMvkillProgram, games.File("MARVOLEN.CFG")}, "");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "mvkill: " + games.File("MARVOLEN.CFG") + " is in " + there +
                         ", but this folder, " + here +
                         ", holds no Marvolen files: nothing was done\n"
                         "mvkill: mvkill works on the games of the folder it is started in; run: "
                         "cd " +
                         there + " && mvkill\n");
  EXPECT_TRUE(Names(home.path()).empty());
  EXPECT_EQ(Names(games.path()), games_before);

  // The log and lock file an earlier run left here (one whose configuration path named no file)
  // do not make this folder the game folder: the run is still refused, and nothing is added.
  Ran stray = RunProgram(home.path(), {testing::kMvkillProgram, home.File("MARVOLEN.CFG")}, "");
  EXPECT_EQ(stray.status, 1) << stray.err;
  home.Write("MARVOLEN.LCK", "");
  const std::set<std::string> strays{"MARVOLEN.LCK", "MARVOLEN.LOG"};
  ASSERT_EQ(Names(home.path()), strays);
  const std::string stray_log = home.Read("MARVOLEN.LOG");
  Ran again = RunProgram(home.path(), {testing::kMvkillProgram, games.File("MARVOLEN.CFG")}, "");
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(again.out, "");
  EXPECT_THAT(again.err, HasSubstr("run: cd " + there + " && mvkill\n")) << again.err;
  EXPECT_EQ(Names(home.path()), strays);
  EXPECT_EQ(home.Read("MARVOLEN.LOG"), stray_log);
  EXPECT_EQ(Names(games.path()), games_before);

  // A folder that does hold files of the games is the sysop's choice: the run goes on there.
  home.Write("MARVOLEN.NDX", "");
  Ran chosen = RunProgram(home.path(), {testing::kMvkillProgram, games.File("MARVOLEN.CFG")}, "");
  EXPECT_EQ(chosen.status, 0) << chosen.err;
  EXPECT_EQ(chosen.err, "");
}

TEST(SysopMistakes, MvkillSaysWhatItIsAndWhyItCannotStart) {
  TempDir dir;
  Ran version = RunProgram(dir.path(), {testing::kMvkillProgram, "--version"}, "");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "mvkill (Marvolen) 3.4\n");
  Ran help = RunProgram(dir.path(), {testing::kMvkillProgram, "--help"}, "");
  EXPECT_EQ(help.status, 0);
  for (const char* must :
       {"usage: mvkill [CONFIG]", "Exit status: 0", "1 not started", "2 stopped"}) {
    EXPECT_THAT(help.out, HasSubstr(must)) << help.out;
  }
  // Every form of mvkill has its usage line.
  for (const char* form : {"--pdn N", "--toss", "--leave", "--resend", "--list", "--show N",
                           "--check", "--end N WINNER", "--rename \"OLD NAME\" \"NEW NAME\""}) {
    EXPECT_THAT(help.out, HasSubstr(std::string("usage: mvkill ") + form)) << help.out;
  }
  EXPECT_TRUE(Names(dir.path()).empty()) << "neither writes a lock file or a log";

  // No configuration: the console line as ever, then the system's reason and where a sample is.
  Ran missing = RunProgram(dir.path(), {testing::kMvkillProgram}, "");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "\nCan't open MARVOLEN.CFG - aborting!\n");
  const std::string folder = std::filesystem::canonical(dir.path()).string();
  EXPECT_EQ(missing.err,
            "mvkill: cannot open MARVOLEN.CFG in " + folder +
                ": No such file or directory\n"
                "mvkill: a sample configuration is share/marvolen/MARVOLEN.CFG under the "
                "installation prefix (samples/MARVOLEN.CFG in the source)\n");
}

// A mistyped option is a usage error: nothing is run, read or written, and the status is 64,
// where it used to be taken for a configuration file ("Can't open --bogus") or, after --pdn N,
// ignored.
TEST(SysopMistakes, MvkillRefusesAnOptionItDoesNotKnow) {
  TempDir dir;
  dir.Write("MARVOLEN.CFG", kConfig);
  testing::WriteGame(dir, 1, testing::GameInPlay("JOHN DOE", "JANE ROE"));
  const std::set<std::string> before = Names(dir.path());
  struct Row {
    std::vector<std::string> args;
    const char* err;
  } rows[] = {
      {{"--bogus"}, "mvkill: unknown option --bogus (mvkill --help lists the options)\n"},
      {{"-x", "MARVOLEN.CFG"}, "mvkill: unknown option -x (mvkill --help lists the options)\n"},
      {{"MARVOLEN.CFG", "--bogus"},
       "mvkill: unknown option --bogus (mvkill --help lists the options)\n"},
      {{"--pdn", "1", "--bogus"},
       "mvkill: unknown option --bogus (mvkill --help lists the options)\n"},
      {{"--pdn"}, "usage: mvkill --pdn N [CONFIG]   (N: a game number from 1 to 100)\n"},
      {{"--pdn", "--bogus"}, "mvkill: unknown option --bogus (mvkill --help lists the options)\n"},
      {{"--toss", "--bogus"}, "mvkill: unknown option --bogus (mvkill --help lists the options)\n"},
  };
  for (const Row& row : rows) {
    std::vector<std::string> argv{testing::kMvkillProgram};
    argv.insert(argv.end(), row.args.begin(), row.args.end());
    SCOPED_TRACE(argv.back());
    Ran run = RunProgram(dir.path(), argv, "");
    EXPECT_EQ(run.status, 64);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, row.err);
    EXPECT_EQ(Names(dir.path()), before) << "no lock file, no log";
  }
  // The help lists the status.
  Ran help = RunProgram(dir.path(), {testing::kMvkillProgram, "--help"}, "");
  EXPECT_THAT(help.out, HasSubstr("64 an option mvkill does not know"));
}

// The lines a terminal shows of `out`: escape sequences and bells taken out, split at CR LF.
std::vector<std::string> ShownLines(const std::string& out) {
  std::vector<std::string> lines(1);
  for (std::size_t at = 0; at < out.size(); ++at) {
    if (out[at] == '\x1b' && at + 1 < out.size() && out[at + 1] == '[') {
      at += 2;
      while (at < out.size() && !(out[at] >= 0x40 && out[at] <= 0x7E)) ++at;
    } else if (out.compare(at, 2, "\r\n") == 0) {
      lines.emplace_back();
      ++at;
    } else if (out[at] != '\a') {
      lines.back() += out[at];
    }
  }
  return lines;
}

// A game another node holds through every retry: the 50 dots stay on the progress line, and
// "Sorry, somebody is already in that game" starts a line of its own instead of running past the
// 80th column (the door's pauses shortened to a millisecond a second).
TEST(SysopMistakes, AGameInUseAfterEveryRetryIsToldOnALineOfItsOwn) {
  TempDir dir;
  dir.Write("MARVOLEN.CFG", kConfig);
  dir.Write("door32.sys", Door32Sys("JOHN DOE", 1));
  testing::WriteGame(dir, 1, testing::GameInPlay("JOHN DOE", "JANE ROE"));
  testing::WriteIndex(dir, {testing::Entry("JOHN DOE", "JANE ROE", "PL1", "0", 2)});
  std::unique_ptr<FileSystem> other_node = MakePosixFileSystem(dir.path());
  auto held = other_node->TryLock(1, 1, LockKind::kExclusive);
  ASSERT_TRUE(held.ok());
  Ran call = RunProgram(
      dir.path(), {testing::kDoorProgram, "-d", "door32.sys", "--test-pause", "1"}, "\r\rM\r1\r\r");
  EXPECT_EQ(call.status, 2) << call.out;
  const std::vector<std::string> lines = ShownLines(call.out);
  std::size_t told = 0;
  while (told < lines.size() && lines[told].find("somebody is already") == std::string::npos) {
    ++told;
  }
  ASSERT_LT(told, lines.size()) << call.out;
  EXPECT_EQ(lines[told], "Sorry, somebody is already in that game.  Try again later!");
  EXPECT_EQ(lines[told - 1], "Loading Game information " + std::string(50, '.'));
}

// The real library's notices, with a minute of one second (the door's hidden --test-minute):
// the prompt under a warning shows the warning's minutes, nothing is drawn after an ending, and
// each ending is in the log; so is a hang-up.
TEST(SysopMistakes, TheDoorsTimeNoticesAgreeAndItsEndingsAreLogged) {
  struct Row {
    const char* settings;  // LibSetting5
    const char* tail;      // the end of what the caller sees (a bell comes before each notice)
    const char* logged;
  } rows[] = {
      {"MAXMIN=2",
       "(2 min. left) Enter Marvolen Door Command? \a\r\n"
       "*** 1 minute left in the door ***\r\n"
       "(1 min. left) Enter Marvolen Door Command? \a\r\n"
       "*** Your time in the door is used up.  Back to the BBS you go ***\r\n",
       "Node 1: Caller's time in the door is used up - back to the BBS\r\n"},
      {"IDLE=1",
       "(60 min. left) Enter Marvolen Door Command? \a\r\n"
       "*** No key for 1 minute.  Back to the BBS you go ***\r\n",
       "Node 1: No key for 1 minute - caller sent back to the BBS\r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.settings);
    TempDir dir;
    dir.Write("MARVOLEN.CFG", "DEFAULT\r\nThe Setup BBS\r\nSet\r\nUp\r\n" +
                                  std::string(row.settings) + "\r\n10\r\nNULL\r\nNULL\r\n");
    dir.Write("door32.sys", Door32Sys("JOHN DOE", 1));
    Ran call =
        RunProgram(dir.path(), {testing::kDoorProgram, "--test-minute", "1", "-d", "door32.sys"},
                   "\r\r", false, std::chrono::seconds(30), true);
    EXPECT_EQ(call.status, 3) << call.out;
    const std::string tail = row.tail;
    ASSERT_GE(call.out.size(), tail.size()) << call.out;
    EXPECT_EQ(call.out.substr(call.out.size() - tail.size()), tail) << call.out;
    const std::string log = dir.Read("MARVOLEN.LOG");
    EXPECT_EQ(log.substr(log.size() - std::string(row.logged).size()), row.logged) << log;
  }

  TempDir dir;
  dir.Write("MARVOLEN.CFG", kConfig);
  dir.Write("door32.sys", Door32Sys("JOHN DOE", 1));
  Ran dropped = RunProgram(dir.path(), {testing::kDoorProgram, "-d", "door32.sys"}, "\r\r");
  EXPECT_EQ(dropped.status, 2);
  const std::string log = dir.Read("MARVOLEN.LOG");
  EXPECT_THAT(log, HasSubstr("Node 1: Caller hung up (the line closed)\r\n")) << log;

  // The BBS's hang-up signal, at the command prompt.
  testing::DoorProcess signalled(dir.path(), "JANE ROE", 2);
  signalled.Type("\r\r");
  ASSERT_TRUE(signalled.WaitFor(testing::kCommandPrompt)) << signalled.output();
  EXPECT_EQ(signalled.Kill(SIGHUP), 2);
  EXPECT_THAT(dir.Read("MARVOLEN.LOG"),
              HasSubstr("Node 2: Caller hung up (the BBS sent a hang-up signal)\r\n"))
      << dir.Read("MARVOLEN.LOG");
}

// A time left in the drop file that is not a number is named in the log.
TEST(SysopMistakes, ADropFileTimeLeftThatIsNotANumberIsLogged) {
  TempDir dir;
  dir.Write("MARVOLEN.CFG", kConfig);
  dir.Write(
      "DOOR32.SYS",
      "0\r\n0\r\n38400\r\nThe Test BBS\r\n1\r\nJOHN DOE\r\nJOHN DOE\r\n10\r\nplenty\r\n0\r\n1\r\n");
  Ran call = RunProgram(dir.path(), {testing::kDoorProgram, "-d", "DOOR32.SYS"}, "\r\r");
  EXPECT_EQ(call.status, 2);
  EXPECT_THAT(dir.Read("MARVOLEN.LOG"),
              HasSubstr("Node 1: DOOR32.SYS: line 9 (time left) is not a number: \"plenty\" - "
                        "ignored\r\n"))
      << dir.Read("MARVOLEN.LOG");
}

// A DOOR.SYS saved as DOOR32.SYS stops the door as a file of no known kind does, instead of
// letting the caller in as "Y"; odd time-left values are each named in the log.
TEST(SysopMistakes, ADropFileOfAnotherKindIsRefusedAndOddTimesAreLogged) {
  TempDir dir;
  dir.Write("MARVOLEN.CFG", kConfig);
  std::string door_sys = "COM0:\r\n38400\r\n8\r\n1\r\n38400\r\nY\r\nY\r\nY\r\nY\r\nJOHN DOE\r\n";
  for (int line = 11; line <= 31; ++line) door_sys += "1\r\n";
  dir.Write("DOOR32.SYS", door_sys);
  Ran refused = RunProgram(dir.path(), {testing::kDoorProgram, "-d", "DOOR32.SYS"}, "\r\r");
  EXPECT_EQ(refused.status, 64);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err,
            "marvo34: the drop file DOOR32.SYS is of no known kind (its lines are not those of a "
            "DOOR32.SYS)\n");
  EXPECT_FALSE(dir.Exists("MARVOLEN.LOG"));

  struct Row {
    const char* time_left;
    const char* logged;
  } rows[] = {
      {"-5", "line 9 (time left) is negative: \"-5\" - ignored"},
      {"", "line 9 (time left) is empty - ignored"},
      {"0", "line 9 (time left) is 0 - the call gets 1 minute"},
      {"45.5", "line 9 (time left) has a fraction: \"45.5\" - taken as 45"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.time_left);
    TempDir call_dir;
    call_dir.Write("MARVOLEN.CFG", kConfig);
    call_dir.Write("DOOR32.SYS",
                   "0\r\n0\r\n38400\r\nThe Test BBS\r\n1\r\nJOHN DOE\r\nJOHN DOE\r\n10\r\n" +
                       std::string(row.time_left) + "\r\n0\r\n1\r\n");
    Ran call = RunProgram(call_dir.path(), {testing::kDoorProgram, "-d", "DOOR32.SYS"}, "\r\r");
    EXPECT_EQ(call.status, 2);
    EXPECT_THAT(call_dir.Read("MARVOLEN.LOG"),
                HasSubstr("Node 1: DOOR32.SYS: " + std::string(row.logged) + "\r\n"))
        << call_dir.Read("MARVOLEN.LOG");
  }
}

// scripts/demo on a tiny tree of its own shape: the build's progress is shown before the door
// starts, and a build that fails shows the compiler's message instead of a blank terminal.
TEST(SysopMistakes, TheDemoScriptShowsItsBuild) {
  struct Row {
    const char* program;  // the source of both programs
    int status;
    const char* shown;
  } rows[] = {
      {"#include <cstdio>\nint main() { std::puts(\"the door runs\"); }\n", 0,
       "Building marvo34 and mvkill in build-demo/"},
      {"int main() { this_is_not_declared(); }\n", 1, "this_is_not_declared"},
  };
  const std::string source = std::string(MARVOLEN_SAMPLES) + "/..";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.status);
    TempDir tree;
    std::filesystem::create_directories(tree.File("scripts"));
    std::filesystem::create_directories(tree.File("door"));
    std::filesystem::create_directories(tree.File("samples"));
    std::filesystem::copy_file(source + "/scripts/demo", tree.File("scripts/demo"));
    for (const char* sample : {"MARVOLEN.CFG", "MARVOLEN.INS", "MARVOLEN.INI"}) {
      tree.Write(std::string("samples/") + sample, "sample\r\n");
    }
    tree.Write("CMakeLists.txt",
               "cmake_minimum_required(VERSION 3.20)\nproject(Demo CXX)\nadd_subdirectory(door)\n");
    tree.Write("door/CMakeLists.txt",
               "add_executable(marvo34 main.cpp)\nadd_executable(mvkill main.cpp)\n");
    tree.Write("door/main.cpp", row.program);
    Ran demo = RunProgram(tree.path(), {"/bin/bash", tree.File("scripts/demo")}, "", false,
                          std::chrono::seconds(120));
    EXPECT_EQ(demo.status, row.status) << demo.out << demo.err;
    const std::string shown = demo.out + demo.err;
    EXPECT_THAT(shown, HasSubstr(row.shown)) << shown;
    if (row.status == 0) {
      // Ninja's progress lines come before the door's first words.
      std::size_t progress = demo.out.find("Linking CXX executable door/marvo34");
      EXPECT_NE(progress, std::string::npos) << demo.out;
      EXPECT_LT(progress, demo.out.find("the door runs")) << demo.out;
    } else {
      EXPECT_THAT(demo.err, HasSubstr("scripts/demo: the build failed")) << demo.err;
    }
  }
}

}  // namespace
}  // namespace marvolen
