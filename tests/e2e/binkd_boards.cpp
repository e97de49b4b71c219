/*
 * Sets up several boards under one root folder, writes their game and binkd configurations, and
 * runs binkd servers and polls as child processes. The constructor settles addresses, ports and
 * links and writes the files; Start then brings up a server, and a poll goes through BeginPollWith
 * and FinishPoll. Progress is judged from the outside: by text in binkd's logs, by end of file on
 * a pipe and by process exit. Ports are shared state, since each one also stands in the
 * configurations of the linked boards.
 */
#include "tests/e2e/binkd_boards.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "interbbs/outbound.h"
#include "tests/support/config_text.h"

namespace marvolen::testing {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kMvkill = MARVOLEN_BIN_DIR "/maint/mvkill";
constexpr auto kServerPatience = std::chrono::seconds(30);
// One allowance for the whole poll: the caller's output, its exit and the callee's sessions are
// all waited for against the same deadline.
constexpr auto kPollPatience = std::chrono::seconds(90);
constexpr auto kStopPatience = std::chrono::seconds(20);
constexpr int kPortTries = 8;

// A descriptor that becomes readable when the process ends (glibc's own declaration of
// pidfd_open lacks C linkage in some versions, hence the system call).
int PidDescriptor(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

// Never negative, because poll() takes a negative timeout as no limit at all. The upper bound
// keeps the value within an int.
int MillisecondsLeft(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 1 << 30));
}

// The stream is a temporary, so the file is flushed and closed when the statement ends, before a
// process started next can read it.
void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Counts matches that do not overlap. `part` must not be empty: the search moves on by its length
// and would otherwise stay in place for ever.
std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos;
       at = text.find(part, at + part.size())) {
    ++count;
  }
  return count;
}

// binkd's way of writing an address of the league's domain.
std::string BinkdAddress(const FtnAddress& address) {
  return FtnAddressText(address) + "@draughtnet";
}

// A loopback port nothing listens on now; binkd takes it a moment later, and Start tries
// another when someone else was quicker.
int FreePort(const std::set<int>& taken) {
  // Each attempt binds to port 0, which lets the kernel choose, and reads the choice back with
  // getsockname. A port already in `taken` is passed over and another asked for; 0 means none was
  // found.
  for (int attempt = 0; attempt < 20; ++attempt) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
      port = ntohs(address.sin_port);
    }
    ::close(fd);
    if (port != 0 && taken.count(port) == 0) return port;
  }
  return 0;
}

// A process of the test's own in a process group of its own, so that it and whatever it starts
// (binkd's session processes, the tosses they run) are stopped together; it dies with the test's
// process. Its standard output and error go to `out`; it runs in `directory` (binkd's own folder,
// never the game folder: the toss binkd runs must find the game folder by its argument alone).
pid_t Spawn(const std::vector<std::string>& argv, int out, const std::string& directory) {
  // Noted before the fork, so that the child can tell whether its parent is still the same
  // process.
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent ended before prctl took effect, its death signal will never come. The child
    // then has a new parent and leaves by itself.
    if (::getppid() != parent) ::_exit(126);
    // Descriptors made by dup2 do not carry close-on-exec, so the standard three survive execv,
    // while `out`, which the callers here open close-on-exec, does not.
    const int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, STDIN_FILENO);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(out, STDERR_FILENO);
    if (::chdir(directory.c_str()) != 0) ::_exit(126);
    // The pointers refer to the strings of `argv`, and execv needs the list to end with a null
    // pointer.
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  // Done in the parent as well as in the child, so that the group exists whichever of them runs
  // first and StopGroup can signal it at once.
  if (pid > 0) ::setpgid(pid, pid);
  return pid;
}

// Waits for the child to end, never past `deadline`; true when it has (and is reaped).
bool Reaped(pid_t pid, Clock::time_point deadline) {
  const int fd = PidDescriptor(pid);
  if (fd >= 0) {
    pollfd ended{fd, POLLIN, 0};
    // A signal only interrupts the wait; the time left is worked out again, so retries do not
    // extend the deadline.
    while (::poll(&ended, 1, MillisecondsLeft(deadline)) < 0 && errno == EINTR) {
    }
    ::close(fd);
  }
  // WNOHANG gives 0 for a child still running, so a wait that ran out of time returns false
  // without blocking.
  return ::waitpid(pid, nullptr, WNOHANG) == pid;
}

// Stops a process group started by Spawn: asked first, then killed.
void StopGroup(pid_t pid) {
  // Negating 0 would signal the test's own process group, and negating -1 would name process 1.
  if (pid <= 0) return;
  ::kill(-pid, SIGTERM);
  if (!Reaped(pid, Clock::now() + kStopPatience)) {
    ::kill(-pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  ::kill(-pid, SIGKILL);  // a session process or a toss still running after its manager
}

// Everything but the node lines comes from `self`, its port included, so the text has to be
// written again when the port changes.
std::string BoardConfigText(const BinkdBoard& self, const std::vector<std::string>& node_lines) {
  const std::string& b = self.binkd_folder;
  std::string text =
      "# binkd of " + self.bbs_name + " (" + FtnAddressText(self.address) +
      "): the league's links only\n"
      "loglevel 6\n"
      "conlog 0\n"
      "domain draughtnet " +
      b + "/outb 21\naddress " + BinkdAddress(self.address) + "\nsysname \"" + self.bbs_name +
      "\"\nsysop \"Sysop Smith\"\nlocation \"Loopback\"\nnodeinfo 115200,TCP,BINKP\n"
      "bindaddr 127.0.0.1\niport " +
      std::to_string(self.port) + "\ntimeout 1m\ninbound " + self.SecureInbound() +
      "\ninbound-nonsecure " + self.NonSecureInbound() +
      "\n"
      // A packet sent again while the first copy still waits in the inbound (a gap before it)
      // takes its place rather than arriving as NAME.mvp.1, which no toss would read.
      "overwrite *.mvp\n";
  for (const std::string& line : node_lines) text += line + "\n";
  text += "exec \"" + std::string(kMvkill) + " --toss " + self.folder + "\" *.mvp\n";
  return text;
}

}  // namespace

bool BinkdInstalled() { return ::access(kBinkdProgram, X_OK) == 0; }

std::string BinkdBoard::BoxFor(const FtnAddress& link) const {
  return LinkBoxDirectory(settings, link);
}

std::string PollOutcome::Describe() const {
  // In the order of PollEnd, whose value is the index; a new enumerator needs its word at the same
  // place.
  static constexpr const char* kEnds[] = {"done", "refused", "failed", "timed out"};
  return std::string("poll ") + kEnds[static_cast<int>(end)] + "\n--- console\n" + console +
         "--- caller's binkd log\n" + caller_log + "--- callee's binkd log\n" + callee_log;
}

::testing::AssertionResult Exchange(LeagueBed& bed, int caller, int callee) {
  const PollOutcome poll = bed.Poll(caller, callee);
  if (poll.end == PollEnd::kDone) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << poll.Describe();
}

// Sorting the nodes makes the result the same from either end: nodes 5 and 2, in either order,
// give "Secret-2-5-" and the bed's word.
std::string LeagueBed::SecretOf(const FtnAddress& one, const FtnAddress& other) const {
  const auto [low, high] = std::minmax(one.node, other.node);
  return "Secret-" + std::to_string(low) + "-" + std::to_string(high) + "-" + word_;
}

// Sorted as in SecretOf, so that the node lines of both boards carry the same password.
std::string LeagueBed::PasswordOf(const FtnAddress& one, const FtnAddress& other) const {
  const auto [low, high] = std::minmax(one.node, other.node);
  return "Pw" + std::to_string(low) + "x" + std::to_string(high) + "x" + word_;
}

// Works in two passes, because linking a board needs the addresses of all the others. The first
// pass fills in identities, folders and ports; the second decides the links and writes the game
// files.
LeagueBed::LeagueBed(const std::string& root, std::vector<BoardPlan> plans) : root_(root) {
  std::random_device random;
  // Two draws of eight hex digits each make a word of 16 characters; the ninth byte of `part` is
  // for the terminating null.
  for (int i = 0; i < 2; ++i) {
    char part[9];
    std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(random()));
    word_ += part;
  }
  std::set<int> ports;
  for (const BoardPlan& plan : plans) {
    BinkdBoard board;
    board.bbs_name = plan.bbs_name;
    board.address = FtnAddress{21, 1, plan.node};
    const std::string home = root_ + "/node" + std::to_string(plan.node);
    board.folder = home + "/game";
    board.binkd_folder = home + "/binkd";
    board.port = FreePort(ports);
    // FreePort closes its socket before returning, so the kernel may offer the same number again;
    // the set keeps two boards from sharing it.
    ports.insert(board.port);
    board.settings.league = kBedLeagueName;
    board.settings.address = board.address;
    board.settings.outbound = home + "/spool/out";
    board.settings.inbound = home + "/spool/in";
    boards_.push_back(board);
  }
  for (std::size_t i = 0; i < boards_.size(); ++i) {
    BinkdBoard& board = boards_[i];
    std::string ini = "[interbbs]\r\nleague = " + std::string(kBedLeagueName) +
                      "\r\naddress = " + FtnAddressText(board.address) + "\r\n";
    // An empty list allows every node. With a hub 1 that has no list and members 2 and 3 that each
    // list 1, the pairs 1-2 and 1-3 are linked, while 2-3 is not.
    const auto allows = [](const BoardPlan& plan, int node) {
      return plan.links.empty() ||
             std::find(plan.links.begin(), plan.links.end(), node) != plan.links.end();
    };
    for (std::size_t j = 0; j < boards_.size(); ++j) {
      const BinkdBoard& other = boards_[j];
      if (j == i || !allows(plans[i], other.address.node) ||
          !allows(plans[j], board.address.node)) {
        continue;
      }
      const std::string secret = SecretOf(board.address, other.address);
      // The settings and the INI text are filled side by side and must agree: the bed works from
      // the first, the programs it runs read the second.
      board.settings.links.push_back({other.address, secret});
      ini += "link = " + FtnAddressText(other.address) + " " + secret + "\r\n";
    }
    if (plans[i].hub != 0) {
      board.settings.hub = FtnAddress{21, 1, plans[i].hub};
      ini += "hub = " + FtnAddressText(*board.settings.hub) + "\r\n";
    }
    ini += "outbound = " + board.settings.outbound + "\r\ninbound = " + board.settings.inbound +
           "\r\n" + plans[i].ini_extra;
    for (const std::string& directory :
         {board.folder, board.settings.inbound, board.SecureInbound(), board.NonSecureInbound(),
          board.binkd_folder + "/outb"}) {
      std::filesystem::create_directories(directory);
    }
    // Has to follow the link loop, since the boxes are made for the links found there.
    for (const InterBbsLink& link : board.settings.links) {
      std::filesystem::create_directories(board.BoxFor(link.address));
    }
    if (plans[i].door) {
      WriteText(board.Game("MARVOLEN.CFG"), ConfigText{.bbs_name = board.bbs_name,
                                                       .ascii_bulletin = plans[i].ascii_bulletin,
                                                       .ansi_bulletin = plans[i].ansi_bulletin}
                                                .Text());
    }
    WriteText(board.Game("MARVOLEN.INI"), ini);
  }
  // Comes after the loop, as FindLink needs the finished links of each board.
  WriteConfigs();
}

// Does nothing after FinishPoll has run a poll to its end, or for a moved-from object: both then
// hold -1.
LeagueBed::PendingPoll::~PendingPoll() {
  if (out >= 0) ::close(out);
  StopGroup(pid);
}

LeagueBed::~LeagueBed() {
  // Boards that were never started hold -1 as their server, which StopGroup ignores.
  for (std::size_t i = 0; i < boards_.size(); ++i) Stop(static_cast<int>(i));
}

std::string LeagueBed::NodeLine(const BinkdBoard& self, const BinkdBoard& link) const {
  return "node " + BinkdAddress(link.address) + " 127.0.0.1:" + std::to_string(link.port) + " " +
         PasswordOf(self.address, link.address) + " i " + self.BoxFor(link.address) + " " +
         self.settings.inbound;
}

// Rewrites the configuration of every board, because a port appears both in its own board's file
// and in the node lines of the boards linked to it.
void LeagueBed::WriteConfigs() {
  for (const BinkdBoard& board : boards_) {
    std::vector<std::string> nodes;
    for (const BinkdBoard& other : boards_) {
      if (board.settings.FindLink(other.address) != nullptr) {
        nodes.push_back(NodeLine(board, other));
      }
    }
    WriteText(board.binkd_folder + "/binkd.cfg", BoardConfigText(board, nodes));
  }
}

// A server already running counts as success. Otherwise each attempt spawns binkd and reads its
// log until it reports listening, reports a bind failure or the process ends.
bool LeagueBed::Start(int index, std::string* why) {
  BinkdBoard& board = this->board(index);
  if (board.server > 0) return true;
  std::string reason;
  for (int attempt = 0; attempt < kPortTries; ++attempt) {
    // A fresh number for each attempt gives each server its own log, so that the "listen on" line
    // of an earlier one cannot be taken for this one's.
    const std::string run = board.binkd_folder + "/server-" + std::to_string(++board.server_runs);
    board.server_log = run + ".log";
    WriteText(run + ".cfg",
              "log " + board.server_log + "\ninclude " + board.binkd_folder + "/binkd.cfg\n");
    const int out = ::open((run + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const pid_t pid = Spawn({kBinkdProgram, "-s", run + ".cfg"}, out, board.binkd_folder);
    if (out >= 0) ::close(out);
    if (pid <= 0) break;
    // Shows that the process has ended without reaping it; that is left to StopGroup.
    const int ended = PidDescriptor(pid);
    const std::string log = board.server_log;
    WaitForChange(
        board.binkd_folder,
        [&] {
          const std::string text = ReadWhole(log);
          pollfd gone{ended, POLLIN, 0};
          return text.find("servmgr listen on") != std::string::npos ||
                 text.find("bind()") != std::string::npos ||
                 (ended >= 0 && ::poll(&gone, 1, 0) == 1);
        },
        kServerPatience);
    if (ended >= 0) ::close(ended);
    const std::string text = ReadWhole(log);
    if (text.find("servmgr listen on") != std::string::npos) {
      board.server = pid;
      return true;
    }
    StopGroup(pid);
    reason = "binkd did not start listening on port " + std::to_string(board.port) + ":\n" + text +
             ReadWhole(run + ".out");
    // Only a failure to bind is worth another port; any other failure ends the attempts.
    if (text.find("bind()") == std::string::npos) break;
    // Includes this board's own port, the one that just failed, so it is not picked again.
    std::set<int> taken;
    for (const BinkdBoard& other : boards_) taken.insert(other.port);
    board.port = FreePort(taken);
    WriteConfigs();
  }
  if (why) *why = reason;
  return false;
}

void LeagueBed::Stop(int index) {
  BinkdBoard& board = this->board(index);
  StopGroup(board.server);
  board.server = -1;
}

// Returns true at once when no server runs. Otherwise it compares sessions begun with sessions
// ended in the server's log: with two begun and one rc( line from the manager, 1 >= 2 is false and
// the wait goes on.
bool LeagueBed::WaitForServerSessions(BinkdBoard& board, Clock::time_point deadline) {
  if (board.server <= 0) return true;
  const std::string manager = "[" + std::to_string(board.server) + "] ";
  const std::string log = board.server_log;
  // Each session process logs its start before it says a word to the caller, and the server's
  // manager logs its end (after the toss binkd runs) as rc(PID).
  return WaitForChange(
      board.binkd_folder,
      [&] {
        const std::string text = ReadWhole(log);
        // Two different lines mark a start, and the larger count is used, so a session counts as
        // begun as soon as either has been logged.
        const std::size_t begun =
            std::max(Count(text, "incoming session with"), Count(text, manager + "started server"));
        return Count(text, manager + "rc(") >= begun;
      },
      std::chrono::milliseconds(MillisecondsLeft(deadline)));
}

LeagueBed::PendingPoll LeagueBed::BeginPollWith(const std::string& config, const std::string& log,
                                                const FtnAddress& callee, int callee_index) {
  PendingPoll poll;
  poll.log = log;
  poll.callee = callee;
  poll.callee_index = callee_index;
  poll.deadline = Clock::now() + kPollPatience;
  int out[2];
  // Without a pipe the poll goes back with pid -1, which FinishPoll reports as its default
  // outcome, timed out.
  if (::pipe2(out, O_CLOEXEC) != 0) return poll;
  // The parent closes its copy of the write end straight after this; while it stayed open,
  // FinishPoll would never see end of file.
  poll.pid = Spawn({kBinkdProgram, "-p", "-P", BinkdAddress(callee), config}, out[1],
                   std::filesystem::path(config).parent_path().string());
  ::close(out[1]);
  poll.out = out[0];
  return poll;
}

// Drains the console first, then reaps the caller, then reads its log, and waits for the callee's
// side last. Draining also keeps the child from blocking on a full pipe.
PollOutcome LeagueBed::FinishPoll(PendingPoll& poll) {
  PollOutcome outcome;
  if (poll.pid <= 0) {
    if (poll.out >= 0) ::close(poll.out);
    return outcome;
  }
  // Its output ends when binkd and the toss it ran have both ended.
  bool ended = false;
  for (char buffer[4096];;) {
    pollfd ready{poll.out, POLLIN, 0};
    if (::poll(&ready, 1, MillisecondsLeft(poll.deadline)) <= 0) break;
    const ssize_t n = ::read(poll.out, buffer, sizeof buffer);
    if (n <= 0) {
      // Only end of file counts as an end; a read error leaves `ended` false and is treated as a
      // timeout.
      ended = n == 0;
      break;
    }
    outcome.console.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(poll.out);
  poll.out = -1;
  const bool timed_out = !ended || !Reaped(poll.pid, poll.deadline);
  if (timed_out) StopGroup(poll.pid);
  // The process has been reaped by now, so its number may be reused; -1 keeps the destructor from
  // signalling it.
  poll.pid = -1;
  outcome.caller_log = ReadWhole(poll.log);
  const std::string& text = outcome.caller_log;
  const std::string callee = BinkdAddress(poll.callee);
  if (!timed_out) {
    // The callee's address is part of both searches, so a line about another board does not decide
    // the outcome.
    if (text.find("done (to " + callee + ", OK") != std::string::npos) {
      outcome.end = PollEnd::kDone;
    } else if (text.find("connection to " + callee + " failed") != std::string::npos) {
      outcome.end = PollEnd::kRefused;
    } else {
      outcome.end = PollEnd::kFailed;
    }
  }
  if (poll.callee_index >= 0) {
    BinkdBoard& other = board(poll.callee_index);
    // Overrides even a successful end: a session the callee has not finished in time makes the
    // whole poll timed out.
    if (!WaitForServerSessions(other, poll.deadline)) outcome.end = PollEnd::kTimedOut;
    outcome.callee_log = ReadWhole(other.server_log);
  }
  return outcome;
}

LeagueBed::PendingPoll LeagueBed::BeginPoll(int caller, int callee) {
  const BinkdBoard& from = board(caller);
  // The counter gives each poll its own config and log, so polls under way at once do not mix
  // their lines.
  const std::string run = from.binkd_folder + "/poll-" + std::to_string(++polls_);
  WriteText(run + ".cfg", "log " + run + ".log\ninclude " + from.binkd_folder + "/binkd.cfg\n");
  return BeginPollWith(run + ".cfg", run + ".log", board(callee).address, callee);
}

PollOutcome LeagueBed::Poll(int caller, int callee) {
  PendingPoll poll = BeginPoll(caller, callee);
  return FinishPoll(poll);
}

// The configuration stands alone instead of including a board's, and it has no exec line, so files
// the stranger receives are not tossed. `box` is used as given and is not created here.
PollOutcome LeagueBed::PollAsStranger(const std::string& folder, const FtnAddress& address,
                                      const std::string& password, const std::string& box,
                                      int callee) {
  const BinkdBoard& to = board(callee);
  for (const char* directory : {"/outb", "/inb", "/inb-unsecure"}) {
    std::filesystem::create_directories(folder + directory);
  }
  const std::string run = folder + "/poll-" + std::to_string(++polls_);
  WriteText(run + ".cfg", "log " + run + ".log\nloglevel 6\nconlog 0\ndomain draughtnet " + folder +
                              "/outb 21\naddress " + BinkdAddress(address) +
                              "\nsysname \"Stranger\"\nsysop \"Nobody\"\nlocation \"Loopback\"\n"
                              "nodeinfo 115200,TCP,BINKP\ninbound " +
                              folder + "/inb\ninbound-nonsecure " + folder +
                              "/inb-unsecure\nnode " + BinkdAddress(to.address) + " 127.0.0.1:" +
                              std::to_string(to.port) + " " + password + " i " + box + "\n");
  PendingPoll poll = BeginPollWith(run + ".cfg", run + ".log", to.address, callee);
  return FinishPoll(poll);
}

bool WaitForChange(const std::string& directory, const std::function<bool()>& done,
                   std::chrono::milliseconds patience) {
  const Clock::time_point deadline = Clock::now() + patience;
  // If inotify is not available, the loop below still looks again at least every 200 ms.
  const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (watch >= 0) {
    ::inotify_add_watch(watch, directory.c_str(),
                        IN_MODIFY | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                            IN_CLOSE_WRITE | IN_ATTRIB);
  }
  // Checked only after the watch is in place, so a change between this check and the first wait
  // still wakes the loop. It also means that `done` is asked once even with no patience.
  bool held = done();
  while (!held && MillisecondsLeft(deadline) > 0) {
    // A change outside the folder (a subfolder, another process ending) is looked at within a
    // fifth of a second as well.
    pollfd changed{watch, POLLIN, 0};
    ::poll(&changed, watch >= 0 ? 1 : 0, std::min(MillisecondsLeft(deadline), 200));
    // Empties the queue, or the next poll() would return at once for old events. The descriptor is
    // non-blocking, so the read fails when nothing is left and ends the loop.
    for (char events[4096]; watch >= 0 && ::read(watch, events, sizeof events) > 0;) {
    }
    held = done();
  }
  if (watch >= 0) ::close(watch);
  return held;
}

// May be called on a log still being written; it returns what is there at that moment, which is
// why the waits read the file again each time.
std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace marvolen::testing
