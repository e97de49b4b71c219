// bench_line_bytes: the bytes the door puts on the caller's line for its biggest screens, against
// the fewest bytes that give the same screen. The screens are drawn by the door's own code
// through the real door library (RealDoor and its OutputWriter) on one end of a socket pair; the
// other end is read back. The references come from the same screens drawn again by the classic
// encoding (every screen in full), parsed into cells and re-encoded by the reference encoders.
// Prints one line per screen, tab-separated: name, bytes sent, the independent careful
// reference's bytes (the careful draw after the clear, careful_encoder.h, or where fewer the
// careful difference from the screen before, careful_difference.h), their ratio, the seconds the
// bytes take at 2,400 and 33,600 bit/s (ten bits a byte on an 8-N-1 line), the lenient
// reference's bytes (screen_model.h), and which careful reference it is.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/careful_difference.h"
#include "bench/careful_encoder.h"
#include "bench/screen_model.h"
#include "common/fields.h"
#include "door/menu.h"
#include "game/game_index.h"
#include "lobby/list_games.h"
#include "platform/doorkit/door_kit.h"
#include "play/board_display.h"
#include "session/error_trap.h"

namespace marvolen::bench {
namespace {

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Everything the peer end of the line has received so far.
std::string Drain(int fd) {
  std::string bytes;
  char buffer[65536];
  for (;;) {
    ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

void MiddleGame(GameRecord& game) {
  SetInitialPosition(game);
  Board& board = game.board;
  // The playing squares share the colour of square (0, 0) or not, as the start shows.
  int parity = board.at(0, 0) != kEmpty ? 0 : 1;
  // A game some twenty moves in: men lost on both sides, a king each, pieces in the middle.
  int removed_white = 0, removed_blue = 0;
  for (int column = 0; column < 8; ++column) {
    for (int row = 0; row < 8; ++row) {
      int16_t& square = board.at(column, row);
      if (square == kWhiteMan && (column + row) % 3 == 0 && removed_white < 5) {
        square = kEmpty;
        ++removed_white;
      } else if (square == kBlueMan && (column + 2 * row) % 3 == 0 && removed_blue < 6) {
        square = kEmpty;
        ++removed_blue;
      }
    }
  }
  const int16_t pieces[] = {kWhiteKing, kBlueKing, kWhiteMan, kBlueMan};
  int placed = 0;
  for (int column = 1; column < 8 && placed < 4; column += 2) {
    int row = (column + 3) % 2 == parity ? 3 : 4;
    if (board.at(column, row) == kEmpty) board.at(column, row) = pieces[placed++];
  }
  game.Player1Pieces = static_cast<int16_t>(12 - removed_white + 1);
  game.Player2Pieces = static_cast<int16_t>(12 - removed_blue + 1);
  game.MoveCount = 21;
}

// A man of the middle game moves one square diagonally (what a redraw after a move changes).
void OneStep(Board& board) {
  for (int column = 0; column + 1 < 8; ++column) {
    for (int row = 0; row + 1 < 8; ++row) {
      if (board.at(column, row) == kWhiteMan && board.at(column + 1, row + 1) == kEmpty) {
        board.at(column + 1, row + 1) = kWhiteMan;
        board.at(column, row) = kEmpty;
        return;
      }
    }
  }
}

struct Screen {
  const char* name;
  std::string bytes;
};

// The caller's terminal between screens: the attribute one screen leaves to the next, and its
// cells for the careful difference.
struct Terminal {
  ParsedScreen last;
  CarefulTerminal cells{24};
  int screens = 0;
};

// The door sends what it drew when it next waits: a poll for a key makes it send.
// The screen the door sends at its next wait. The door gives the line a small send buffer, so the
// peer takes the bytes while they are written, as a caller's terminal does.
std::string Sent(DoorLibrary& door, int peer) {
  std::string bytes;
  std::atomic<bool> sent{false};
  std::thread reader([&bytes, &sent, peer] {
    while (!sent.load()) {
      pollfd ready{peer, POLLIN, 0};
      if (poll(&ready, 1, 10) > 0) bytes += Drain(peer);
    }
  });
  door.PollKey();
  sent = true;
  reader.join();
  return bytes + Drain(peer);
}

// BENCH_DUMP=PREFIX keeps each screen's bytes in PREFIX.1, PREFIX.2, ... for a look.
// `full`: the same screen drawn by the classic encoding, which draws every screen in full; the
// references are counted from its cells.
void Report(const Screen& screen, const Screen& full, Terminal& terminal) {
  if (const char* dump = std::getenv("BENCH_DUMP")) {
    WriteText(std::string(dump) + "." + std::to_string(++terminal.screens), screen.bytes);
  }
  ParsedScreen parsed = ParseScreen(full.bytes, terminal.last.end, terminal.last.end_known);
  terminal.last = parsed;
  std::size_t lenient = ReferenceBytes(parsed);
  std::size_t careful = CarefulBytes(full.bytes, parsed.start, parsed.start_known);
  // A screen of one clear may be the careful difference from the screen before, where fewer.
  CarefulTerminal before = terminal.cells;
  terminal.cells.Feed(full.bytes);
  std::optional<std::size_t> difference = terminal.cells.DifferenceFrom(before);
  std::size_t clears = 0;
  for (std::size_t at = full.bytes.find("\x1b[2J"); at != std::string::npos;
       at = full.bytes.find("\x1b[2J", at + 1)) {
    ++clears;
  }
  const bool use_difference = difference && clears == 1 && *difference < careful;
  if (use_difference) careful = *difference;
  double sent = static_cast<double>(screen.bytes.size());
  std::printf("%s\t%zu\t%zu\t%.3f\t%.2f\t%.3f\t%zu\t%s%s\n", screen.name, screen.bytes.size(),
              careful, sent / static_cast<double>(careful), sent * 10 / 2400, sent * 10 / 33600,
              lenient, use_difference ? "difference" : "full",
              parsed.unknown_sequence ? "\t(unparsed sequence)" : "");
}

// The screens, drawn by the door's own code through a real door library on a socket pair.
bool DrawScreens(const std::string& dir, FileSystem& files, bool classic,
                 std::vector<Screen>& screens) {
  int line[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, line) != 0) return false;
  int big = 1 << 20;
  setsockopt(line[0], SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
  setsockopt(line[1], SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
  SessionState state;
  std::unique_ptr<Clock> clock = MakeSystemClock();
  std::unique_ptr<RandomSource> random = MakeTimeSeededRandom();
  std::ostringstream console;
  DoorKitOptions options;
  options.drop_file = dir + "/DOOR32.SYS";
  options.socket_fd = line[0];
  options.classic_encoding = classic;
  std::unique_ptr<DoorLibrary> door = MakeDoorKit(options, state, *clock, console);
  std::ifstream config_file(dir + "/MARVOLEN.CFG", std::ios::binary);
  std::string config_text((std::istreambuf_iterator<char>(config_file)), {});
  ConfigReader reader(config_text);
  DoorConfig config;
  if (!door->DoorInit(reader, config) || !ReadDoorEntries(reader, config)) {
    std::fprintf(stderr, "bench_line_bytes: the door library did not start\n%s",
                 console.str().c_str());
    return false;
  }
  ErrorTrap trap(state, console);
  trap.Attach(*door);
  DoorContext context(*door, trap, files, *clock, *random, config);
  context.CallerName = "BENCH CALLER";
  Drain(line[1]);

  context.game.Player1Name = "ALICE COOPER";
  context.game.Player2Name = "BOB DYLAN";
  context.game.Turn = kTurnPlayer1;
  context.game.LastMoveTime = "12-20-26 10:00:00";
  SetInitialPosition(context.game);
  DrawBoard(context);
  screens.push_back({"colour board, initial position", Sent(*door, line[1])});
  MiddleGame(context.game);
  DrawBoard(context);
  screens.push_back({"colour board, middle game", Sent(*door, line[1])});
  OneStep(context.game.board);
  ++context.game.MoveCount;
  context.game.Turn = kTurnPlayer2;
  context.game.LastMoveTime = "12-20-26 10:01:00";
  DrawBoard(context);
  screens.push_back({"colour board, redrawn after a one-step move", Sent(*door, line[1])});
  state.ColorMode = 0;
  DrawBoard(context);
  screens.push_back({"plain board, middle game", Sent(*door, line[1])});
  state.ColorMode = 1;
  ShowMenu(context);
  screens.push_back({"full menu", Sent(*door, line[1])});
  // Five "More" prompts and the closing key wait are answered at once.
  std::string keys = "YYYYY\r";
  if (send(line[1], keys.data(), keys.size(), 0) != static_cast<ssize_t>(keys.size())) {
    return false;
  }
  ListGamesCommand(context);
  screens.push_back({"L listing, 100 games", Sent(*door, line[1])});
  door.reset();
  close(line[1]);
  return true;
}

int Run() {
  char dir_template[] = "/tmp/marvolen-bytes-XXXXXX";
  if (mkdtemp(dir_template) == nullptr) return 1;
  std::string dir = dir_template;
  WriteText(
      dir + "/MARVOLEN.CFG",
      "DEFAULT\r\nThe Marvolen Bench BBS\r\nBench\r\nSysop\r\nDEFAULT\r\n100\r\nNULL\r\nNULL\r\n"
      "Hello there!\r\n");
  WriteText(dir + "/DOOR32.SYS",
            "0\r\n0\r\n38400\r\nBench BBS\r\n1\r\nBench Caller\r\nBench Caller\r\n10\r\n60\r\n1\r\n"
            "1\r\n");
  std::unique_ptr<FileSystem> files = MakePosixFileSystem(dir);
  GameTable table;
  const char* names[] = {"ALICE COOPER",    "BOB DYLAN",   "CAROLE KING", "DAVID BOWIE",
                         "ELLA FITZGERALD", "FRANK ZAPPA", "GRACE SLICK"};
  for (int game = 1; game <= kMaxTableEntries; ++game) {
    IndexEntry& entry = table.entry(game);
    entry.PlayerOne = names[game % 7];
    entry.PlayerTwo = game % 9 == 0 ? kEmptySeat : names[(game * 3 + 1) % 7];
    entry.NextCode =
        game % 9 == 0 ? kWaitingCode : (game % 2 == 0 ? kPlayer1ToMoveCode : kPlayer2ToMoveCode);
    entry.MoveText = " " + std::to_string(game % 9 == 0 ? 0 : game % 40 + 1);
    entry.DrawnSide = 1;
  }
  table.count = kMaxTableEntries;
  if (!ReplaceGameIndex(*files, table)) return 1;

  std::vector<Screen> screens, full;
  if (!DrawScreens(dir, *files, false, screens) || !DrawScreens(dir, *files, true, full) ||
      screens.size() != full.size()) {
    return 1;
  }
  Terminal terminal;
  for (std::size_t at = 0; at < screens.size(); ++at) Report(screens[at], full[at], terminal);

  std::string remove = "rm -rf '" + dir + "'";
  return std::system(remove.c_str()) == 0 ? 0 : 1;
}

}  // namespace
}  // namespace marvolen::bench

int main() { return marvolen::bench::Run(); }
