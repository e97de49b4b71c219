// bench_ladder: the computer's levels in self-play, each level against the one below it. Every
// pair plays `games` games (200 by default) from the start position, BLUE first as in the live
// game. Both players are deterministic, so each pair of games starts with its own few random
// opening moves (the same opening twice, once with each player on each side). A side that cannot
// move when it is its turn has lost; a game that reaches the move cap is scored by material (a
// king counts as one and a half men): the side ahead wins, equal material is a draw.
//
// Prints tab-separated lines for bench/run:
//   pair <upper> <lower> <games> <wins> <losses> <draws> <score %>
//   time <level> <moves> <median ms> <max ms> <median nodes> <max nodes> <deepest depth>
//        <median wall ms> <max wall ms>
// The first times are the CPU time of the choosing thread (CLOCK_THREAD_CPUTIME_ID): what a move
// costs, whatever else the machine is running; the wall times include waiting for a CPU.
//   allocations <level> <allocations during its choices>
//   --games N   games per pair (200)    --threads N   games played at once (default: the CPUs,
//   --cap N     plies before the cap       at most 6)
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "game/computer_player.h"

namespace {

// Allocations made while a player chooses, counted per thread: the search must make none.
thread_local bool counting = false;
thread_local long allocations = 0;

}  // namespace

void* operator new(std::size_t size) {
  if (counting) ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace marvolen {
namespace {

constexpr int kOpeningPlies = 4;

struct Settings {
  int games = 200;
  int cap = 200;
  int threads = 0;
};

struct MoveTime {
  int level;
  double ms;
  double wall_ms;
  long nodes;
  int depth;
};

struct GameResult {
  int upper_points = 0;  // 2 a win, 1 a draw, 0 a loss
  std::vector<MoveTime> times;
  long allocations[kHighestLevel + 1] = {};
};

Board StartBoard() {
  GameRecord game;
  SetInitialPosition(game);
  return game.board;
}

// Material in half men: a man 2, a king 3.
int Material(const Board& board, PlayerSide side) {
  int total = 0;
  for (int square = 0; square < 64; ++square) {
    int16_t value = Cell(board, square);
    if (side == kPlayer2Side) value = static_cast<int16_t>(-value);
    if (value == 1) total += 2;
    if (value == 2) total += 3;
  }
  return total;
}

double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

unsigned NextRandom(unsigned& seed) {
  seed = seed * 1103515245u + 12345u;
  return (seed >> 16) & 0x7fff;
}

GameResult PlayGame(int upper, int lower, int game, const Settings& settings,
                    ComputerPlayer* players[]) {
  GameResult result;
  // Even games: the upper level plays BLUE; odd games: the same opening with sides exchanged.
  PlayerSide upper_side = game % 2 == 0 ? kPlayer2Side : kPlayer1Side;
  unsigned seed = 7919u * static_cast<unsigned>(game / 2 + 1);
  Board board = StartBoard();
  PlayerSide side = kPlayer2Side;
  GeneratedMoves list;
  for (int ply = 0; ply < settings.cap;
       ++ply, side = side == kPlayer1Side ? kPlayer2Side : kPlayer1Side) {
    Move move;
    bool moved;
    if (ply < kOpeningPlies) {
      GenerateMoves(board, side, list);
      moved = list.count > 0;
      if (moved) move = list.moves[NextRandom(seed) % static_cast<unsigned>(list.count)];
    } else {
      int level = side == upper_side ? upper : lower;
      ComputerPlayer& player = *players[level];
      allocations = 0;
      counting = true;
      auto start = std::chrono::steady_clock::now();
      double cpu_start = ThreadCpuMs();
      moved = player.Choose(board, side, move);
      double cpu_ms = ThreadCpuMs() - cpu_start;
      auto end = std::chrono::steady_clock::now();
      counting = false;
      result.allocations[level] += allocations;
      if (moved) {
        result.times.push_back({level, cpu_ms,
                                std::chrono::duration<double, std::milli>(end - start).count(),
                                player.figures().nodes, player.figures().depth});
      }
    }
    if (!moved) {
      result.upper_points = side == upper_side ? 0 : 2;
      return result;
    }
    ApplyMove(board, move);
  }
  int upper_material = Material(board, upper_side);
  int lower_material = Material(board, upper_side == kPlayer1Side ? kPlayer2Side : kPlayer1Side);
  result.upper_points = upper_material > lower_material ? 2 : upper_material == lower_material;
  return result;
}

template <class T>
T Median(std::vector<T> values) {
  if (values.empty()) return T{};
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

int Run(const Settings& settings) {
  std::vector<MoveTime> times;
  long allocations_by_level[kHighestLevel + 1] = {};
  for (int lower = kLowestLevel; lower < kHighestLevel; ++lower) {
    int upper = lower + 1;
    std::vector<GameResult> results(static_cast<std::size_t>(settings.games));
    std::atomic<int> next{0};
    auto worker = [&] {
      ComputerPlayer one(1), two(2), three(3), four(4);
      ComputerPlayer* players[] = {nullptr, &one, &two, &three, &four};
      for (int game = next++; game < settings.games; game = next++) {
        results[static_cast<std::size_t>(game)] = PlayGame(upper, lower, game, settings, players);
      }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < settings.threads; ++i) threads.emplace_back(worker);
    for (std::thread& thread : threads) thread.join();

    int wins = 0, losses = 0, draws = 0;
    for (const GameResult& result : results) {
      if (result.upper_points == 2) ++wins;
      if (result.upper_points == 1) ++draws;
      if (result.upper_points == 0) ++losses;
      times.insert(times.end(), result.times.begin(), result.times.end());
      for (int level = 1; level <= kHighestLevel; ++level) {
        allocations_by_level[level] += result.allocations[level];
      }
    }
    double score = 100.0 * (wins + 0.5 * draws) / settings.games;
    std::printf("pair\t%d\t%d\t%d\t%d\t%d\t%d\t%.1f\n", upper, lower, settings.games, wins, losses,
                draws, score);
    std::fflush(stdout);
  }
  for (int level = kLowestLevel; level <= kHighestLevel; ++level) {
    std::vector<double> ms, wall_ms;
    std::vector<long> nodes;
    int deepest = 0;
    for (const MoveTime& time : times) {
      if (time.level != level) continue;
      ms.push_back(time.ms);
      wall_ms.push_back(time.wall_ms);
      nodes.push_back(time.nodes);
      deepest = std::max(deepest, time.depth);
    }
    double max_ms = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
    double max_wall_ms = wall_ms.empty() ? 0 : *std::max_element(wall_ms.begin(), wall_ms.end());
    long max_nodes = nodes.empty() ? 0 : *std::max_element(nodes.begin(), nodes.end());
    std::printf("time\t%d\t%zu\t%.3f\t%.3f\t%ld\t%ld\t%d\t%.3f\t%.3f\n", level, ms.size(),
                Median(ms), max_ms, Median(nodes), max_nodes, deepest, Median(wall_ms),
                max_wall_ms);
    std::printf("allocations\t%d\t%ld\n", level, allocations_by_level[level]);
  }
  return 0;
}

}  // namespace
}  // namespace marvolen

int main(int argc, char** argv) {
  marvolen::Settings settings;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--games") == 0)
      settings.games = std::atoi(argv[i + 1]);
    else if (std::strcmp(argv[i], "--cap") == 0)
      settings.cap = std::atoi(argv[i + 1]);
    else if (std::strcmp(argv[i], "--threads") == 0)
      settings.threads = std::atoi(argv[i + 1]);
  }
  if (settings.threads <= 0) {
    settings.threads =
        static_cast<int>(std::min(6u, std::max(1u, std::thread::hardware_concurrency())));
  }
  if (settings.games <= 0 || settings.cap <= 0) {
    std::fprintf(stderr, "usage: bench_ladder [--games N] [--cap PLIES] [--threads N]\n");
    return 64;
  }
  return marvolen::Run(settings);
}
