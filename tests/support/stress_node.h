#pragma once
// Helpers of the stress suite: door "nodes" that are forked copies of the test process, each
// running the real door commands through a ScriptedDoor on the shared game directory; a file
// system that grants every lock, for the negative controls; and an audit of a game directory
// (records, index, bulletins) after a run.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/game_file_name.h"
#include "common/number_text.h"
#include "game/game_ending.h"
#include "game/game_index.h"
#include "game/game_record.h"
#include "platform/clock.h"
#include "platform/doorkit/scripted_door.h"
#include "platform/files.h"
#include "session/door_context.h"
#include "session/error_trap.h"
#include "tests/support/forwarding_files.h"
#include "tests/support/session_fixture.h"

namespace marvolen::testing {

// The long versions run when the test program is started with MARVOLEN_STRESS_LONG=1 (by
// scripts/stress-long); the programs themselves never read it.
inline bool LongRun() {
  const char* value = std::getenv("MARVOLEN_STRESS_LONG");
  return value != nullptr && std::string(value) == "1";
}

// Every call goes to the real file system, except that every lock is granted: a build with the
// locks switched off.
class NoLockFileSystem final : public ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;
  Result<std::unique_ptr<FileLock>> TryLock(int, int, LockKind) override {
    return std::unique_ptr<FileLock>(new FileLock());
  }
};

// One caller's visit on a node: the door's context with a fresh script, over `files`. Its
// virtual clock starts at the real time: the nodes share their folder with the real mvkill,
// which judges a game's age by the real date, so the games they date must not carry the
// scripted sessions' fixed day (they would turn idle once the real date is far enough past it).
struct NodeVisit : DoorSession {
  NodeVisit(FileSystem& file_system, const std::string& first, const std::string& last,
            std::vector<std::string> script, uint64_t seed)
      : DoorSession(file_system, ScriptedCaller{first, last, "Node 1", 60, 0}, seed,
                    MakeSystemClock()->Now()) {
    for (std::string& entry : script) door.Type(std::move(entry));
  }
  // Runs one command; false when the call ended inside it (the script ran out or a fatal error).
  template <class Command>
  bool Run(Command command) {
    try {
      command(context);
    } catch (const DoorExit&) {
      return false;
    }
    return true;
  }
};

// Runs `body(i)` for i in 0..count-1, each in a forked copy of this process at the same time;
// returns what each one wrote to its result string.
inline std::vector<std::string> RunForked(int count, const std::function<std::string(int)>& body) {
  std::vector<pid_t> children;
  std::vector<int> pipes;
  for (int i = 0; i < count; ++i) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) break;
    pid_t pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      std::string result = body(i);
      std::size_t done = 0;
      while (done < result.size()) {
        ssize_t n = ::write(fds[1], result.data() + done, result.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
      }
      ::_exit(0);
    }
    ::close(fds[1]);
    children.push_back(pid);
    pipes.push_back(fds[0]);
  }
  std::vector<std::string> results;
  for (std::size_t i = 0; i < children.size(); ++i) {
    std::string result;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(pipes[i], buffer, sizeof buffer)) > 0) {
      result.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipes[i]);
    ::waitpid(children[i], nullptr, 0);
    results.push_back(result);
  }
  return results;
}

// As RunForked, calling `meanwhile()` again and again in this process until every copy is done.
inline std::vector<std::string> RunForkedWhile(int count,
                                               const std::function<std::string(int)>& body,
                                               const std::function<void()>& meanwhile) {
  int done[2];
  if (::pipe2(done, O_CLOEXEC) != 0) return {};
  pid_t runner = ::fork();
  if (runner == 0) {
    ::close(done[0]);
    std::vector<std::string> results = RunForked(count, body);
    std::string all;
    for (const std::string& result : results) {
      all += std::to_string(result.size()) + "\n" + result;
    }
    std::size_t written = 0;
    while (written < all.size()) {
      ssize_t n = ::write(done[1], all.data() + written, all.size() - written);
      if (n <= 0) break;
      written += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(done[1]);
  ::fcntl(done[0], F_SETFL, O_NONBLOCK);
  std::string all;
  for (;;) {
    char buffer[4096];
    ssize_t n = ::read(done[0], buffer, sizeof buffer);
    if (n > 0) {
      all.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (n == 0) break;
    meanwhile();
  }
  ::close(done[0]);
  ::waitpid(runner, nullptr, 0);
  std::vector<std::string> results;
  std::size_t at = 0;
  while (at < all.size()) {
    std::size_t end = all.find('\n', at);
    if (end == std::string::npos) break;
    std::size_t length = std::stoul(all.substr(at, end - at));
    results.push_back(all.substr(end + 1, length));
    at = end + 1 + length;
  }
  return results;
}

inline std::size_t CountOf(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// What a game directory holds after a run.
struct Audit {
  std::map<int, GameRecord> games;   // every readable game file, by number
  std::vector<std::string> damaged;  // game files that are not a valid 362-byte record
  int index_count = 0;
  bool index_whole = true;              // a whole number of entries
  std::vector<std::string> mismatches;  // index entries that do not describe their file
  std::set<int> mismatched;             // their entry numbers
  int misnamed = 0;      // of those, entries naming other players than their file (or no file)
  int joins_behind = 0;  // of the others, entries still waiting for a player the file has
  int highest = 0;       // the highest game number with a file
};

inline std::string NextCodeOf(const GameRecord& game) {
  if (game.GameOver != 0) return "W-";
  if (game.Turn == 1) return "PL1";
  if (game.Turn == 2) return "PL2";
  return "---";
}

inline Audit AuditDirectory(FileSystem& files) {
  Audit audit;
  for (int number = 1; number <= kMaxGameNumber; ++number) {
    Result<std::string> bytes = files.ReadFile(GameFileName(number));
    if (!bytes) continue;
    audit.highest = number;
    Result<GameRecord> game = UnpackGameRecord(*bytes);
    if (!game || bytes->size() != kGameRecordSize) {
      audit.damaged.push_back(GameFileName(number) + " (" + std::to_string(bytes->size()) +
                              " bytes)");
      continue;
    }
    audit.games[number] = *game;
  }
  Result<std::string> index = files.ReadFile(kIndexFileName);
  std::string bytes = index ? *index : std::string();
  audit.index_whole = bytes.size() % kIndexEntrySize == 0;
  audit.index_count = static_cast<int>(bytes.size() / kIndexEntrySize);
  for (int k = 1; k <= audit.index_count; ++k) {
    IndexEntry entry = UnpackIndexEntry(std::string_view(bytes).substr(
        static_cast<std::size_t>(k - 1) * kIndexEntrySize, kIndexEntrySize));
    auto found = audit.games.find(k);
    if (found == audit.games.end()) {
      ++audit.misnamed;
      audit.mismatches.push_back("entry " + std::to_string(k) + " has no game file");
      audit.mismatched.insert(k);
      continue;
    }
    const GameRecord& game = found->second;
    // A join saves the record first and then its entry: between the two the entry still shows
    // the game waiting for its second player.
    const bool join_behind = entry.PlayerOne == game.Player1Name && entry.PlayerTwo == "**" &&
                             entry.NextCode == "---" && game.Player2Name != "**" &&
                             game.Turn == 1 && game.MoveCount == 0 && game.GameOver == 0;
    if (join_behind) {
      ++audit.joins_behind;
    } else if (entry.PlayerOne != game.Player1Name || entry.PlayerTwo != game.Player2Name) {
      ++audit.misnamed;
    }
    std::string code = NextCodeOf(game);
    bool code_ok = code == "W-" ? entry.NextCode.rfind("W-", 0) == 0 || entry.NextCode == "***"
                                : entry.NextCode == code;
    // "DRW" ([rules] draw_offers) only for a finished game whose ending file says it is drawn.
    if (code == "W-" && entry.NextCode == kDrawnCode) {
      Result<GameEnding> ending = LoadEnding(files, k, game);
      code_ok = ending && ending->Result == GameResult::kDrawn;
    }
    if (entry.PlayerOne != game.Player1Name || entry.PlayerTwo != game.Player2Name || !code_ok ||
        ReadNumberText(entry.MoveText) != game.MoveCount) {
      audit.mismatched.insert(k);
      audit.mismatches.push_back("entry " + std::to_string(k) + " (" + entry.PlayerOne + "/" +
                                 entry.PlayerTwo + " " + entry.NextCode + " " + entry.MoveText +
                                 ") does not match " + GameFileName(k) + " (" + game.Player1Name +
                                 "/" + game.Player2Name + " turn " + std::to_string(game.Turn) +
                                 " moves " + std::to_string(game.MoveCount) + ")");
    }
  }
  return audit;
}

}  // namespace marvolen::testing
