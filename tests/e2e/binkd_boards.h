#pragma once
// Boards of one league on one machine, linked by real binkd processes over loopback: the test
// bed of the league tests. Each board has a game folder (MARVOLEN.CFG, MARVOLEN.INI with its
// [interbbs] section), a spool with its Marvolen inbound and one filebox per link, and a binkd
// set-up of its own: an address in zone 21, a session password per link, a free loopback port,
// its secure and non-secure inbounds, logs. Boards are linked directly (every two of them, unless
// a board names its links, as the members of a hub league do: one link, their hub): the node line
// of a link names the board's filebox for it as obox and the Marvolen inbound as ibox, and
// binkd's exec runs the real `mvkill --toss GAME-FOLDER` after every session that brought
// packets, on whichever end received them.
//
// A board's binkd server runs while the test wants the board reachable (Start, Stop); a session
// is one `binkd -p -P` poll (Poll), which returns once the session and the tosses on both ends
// are over. Every binkd process is in a process group of its own, stopped by the bed's
// destructor (and killed with the test's process if that dies first), so a failing test leaves
// nothing running.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/extension_settings.h"
#include "common/ftn_address.h"
#include "tests/support/temp_dir.h"

namespace marvolen::testing {

inline constexpr const char* kBinkdProgram = "/usr/sbin/binkd";
inline constexpr const char* kBedLeagueName = "DRAUGHTNET";

bool BinkdInstalled();

// The first line of a test that needs binkd.
#define SKIP_WITHOUT_BINKD()                  \
  if (!::marvolen::testing::BinkdInstalled()) \
  GTEST_SKIP() << "binkd is not installed (.ci/run installs it)"

struct BoardPlan {
  std::string bbs_name;        // MARVOLEN.CFG's board name, "Near BBS"
  int node = 0;                // the board's address is 21:1/node
  std::string ini_extra = "";  // more of MARVOLEN.INI (other sections), CR LF lines
  // MARVOLEN.CFG's bulletins (NULL: none; a relative name is in the game folder)
  std::string ascii_bulletin = "NULL";
  std::string ansi_bulletin = "NULL";
  // The boards (by node) this one links to; empty: every other board that does not refuse it.
  // Two boards are linked when each one's list allows the other.
  std::vector<int> links = {};
  int hub = 0;       // the node of this board's hub (hub = 21:1/hub), 0 for none
  bool door = true;  // false: a hub with no door of its own (no MARVOLEN.CFG)
};

struct BinkdBoard {
  std::string bbs_name;
  FtnAddress address;
  std::string folder;         // the game folder
  InterBbsSettings settings;  // what its MARVOLEN.INI says
  std::string binkd_folder;   // binkd's config, logs, BSO outbound and its own inbounds
  int port = 0;               // binkd's loopback port while its server runs
  pid_t server = -1;          // the running `binkd -s`, or -1
  int server_runs = 0;        // servers started so far (each has its own log)
  std::string server_log;     // the current or last server's log
  std::string Game(const std::string& name) const { return folder + "/" + name; }
  std::string BoxFor(const FtnAddress& link) const;
  std::string NonSecureInbound() const { return binkd_folder + "/inb-unsecure"; }
  std::string SecureInbound() const { return binkd_folder + "/inb"; }
};

enum class PollEnd {
  kDone,      // a session with the other board, ended OK
  kRefused,   // no session: the other board's binkd did not answer
  kFailed,    // a session that binkd ended as failed (a bad password, a broken line)
  kTimedOut,  // binkd did not end within the bound; killed
};

struct PollOutcome {
  PollEnd end = PollEnd::kTimedOut;
  std::string console;     // the poll's standard output and error (the caller's toss prints there)
  std::string caller_log;  // the poll's binkd log
  std::string callee_log;  // the answering server's log so far
  std::string Describe() const;
};

class LeagueBed {
 public:
  explicit LeagueBed(const std::string& root, std::vector<BoardPlan> boards);
  ~LeagueBed();
  LeagueBed(const LeagueBed&) = delete;
  LeagueBed& operator=(const LeagueBed&) = delete;

  BinkdBoard& board(int index) { return boards_.at(static_cast<std::size_t>(index)); }
  // The secret two boards sign their packets with, and their session password (different).
  // Both hold a word drawn for this bed, so that a bed of another test running at the same time,
  // whose binkd may get a port this bed's binkd left, never takes a session or a packet of ours.
  std::string SecretOf(const FtnAddress& one, const FtnAddress& other) const;
  std::string PasswordOf(const FtnAddress& one, const FtnAddress& other) const;

  // Starts the board's binkd server and waits until it listens; false, with the reason in
  // `why`, when it cannot (a port taken by someone else is given up for another, a few times).
  bool Start(int index, std::string* why = nullptr);
  // Stops it (and any session it is in); its port is kept for its next start.
  void Stop(int index);
  // The board `caller` calls `callee` once, as cron would (`binkd -p -P ADDRESS CONFIG`): both
  // ends send what waits in their box for the other and run the toss for what they got.
  PollOutcome Poll(int caller, int callee);
  // The same in two steps, so that several sessions run at once: BeginPoll starts the call,
  // FinishPoll waits for its end as Poll does. A poll never finished is stopped with it.
  struct PendingPoll {
    pid_t pid = -1;
    int out = -1;
    std::string log;
    FtnAddress callee;
    int callee_index = -1;
    std::chrono::steady_clock::time_point deadline;
    PendingPoll() = default;
    PendingPoll(PendingPoll&& other) noexcept { *this = std::move(other); }
    PendingPoll& operator=(PendingPoll&& other) noexcept {
      std::swap(pid, other.pid);
      std::swap(out, other.out);
      log = std::move(other.log);
      callee = other.callee;
      callee_index = other.callee_index;
      deadline = other.deadline;
      return *this;
    }
    ~PendingPoll();
  };
  PendingPoll BeginPoll(int caller, int callee);
  PollOutcome FinishPoll(PendingPoll& poll);
  // A binkd that is not of the league calls `callee` once claiming `address`, with `password`
  // ("-" for none), offering every file of `box`. Its own inbounds are in `folder`.
  PollOutcome PollAsStranger(const std::string& folder, const FtnAddress& address,
                             const std::string& password, const std::string& box, int callee);

 private:
  void WriteConfigs();
  std::string NodeLine(const BinkdBoard& self, const BinkdBoard& link) const;
  PendingPoll BeginPollWith(const std::string& config, const std::string& log,
                            const FtnAddress& callee, int callee_index);
  bool WaitForServerSessions(BinkdBoard& board, std::chrono::steady_clock::time_point deadline);

  std::string root_;
  std::string word_;  // this bed's own part of every secret and password
  std::vector<BinkdBoard> boards_;
  int polls_ = 0;
};

// One session between the boards, `caller` polling `callee`, ended well; how it ended otherwise.
::testing::AssertionResult Exchange(LeagueBed& bed, int caller, int callee);

// Waits until `done()` holds, looking again whenever something changes in `directory` (inotify),
// never longer than `patience`. True when it holds.
bool WaitForChange(const std::string& directory, const std::function<bool()>& done,
                   std::chrono::milliseconds patience = std::chrono::seconds(60));

// The file's bytes, empty when missing.
std::string ReadWhole(const std::string& path);

}  // namespace marvolen::testing
