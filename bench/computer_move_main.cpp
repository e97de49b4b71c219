// bench_computer_move: the time of one ChooseComputerMove over a set of positions, and a count
// of the heap allocations it makes (there must be none); the same for the searching levels 2-4,
// whose tables are allocated once with the player, before the count starts. GoogleBenchmark
// prints the times; the allocation count is the "allocations" counter of each benchmark.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "game/computer_player.h"
#include "game/move_choice.h"

namespace {

// Replacing the global allocation functions is the one way to see every allocation of the
// code under measurement; the counter lives only in this benchmark program.
std::atomic<long> allocations{0};

}  // namespace

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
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

// Positions on the playing squares: the start, and boards with 24 down to 4 pieces, men and
// kings of both sides placed by a fixed pseudo-random sequence.
std::vector<Board> Positions() {
  std::vector<Board> boards;
  GameRecord start;
  SetInitialPosition(start);
  boards.push_back(start.board);
  int parity = start.board.at(0, 0) != kEmpty ? 0 : 1;
  unsigned seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7fff;
  };
  for (int pieces = 24; pieces >= 4; pieces -= 2) {
    Board board;
    for (int placed = 0; placed < pieces;) {
      int column = static_cast<int>(next() % 8);
      int row = static_cast<int>(next() % 8);
      if ((column + row) % 2 != parity || board.at(column, row) != kEmpty) continue;
      unsigned kind = next() % 8;
      int16_t value = kind < 3    ? kWhiteMan
                      : kind < 6  ? kBlueMan
                      : kind == 6 ? kWhiteKing
                                  : kBlueKing;
      board.at(column, row) = value;
      ++placed;
    }
    boards.push_back(board);
  }
  return boards;
}

void BM_ChooseComputerMove(benchmark::State& state) {
  std::vector<Board> boards = Positions();
  const Board& board = boards[static_cast<std::size_t>(state.range(0))];
  long before = allocations.load();
  for (auto _ : state) {
    BestMove best;
    best.Score = kNoMove;
    ChooseComputerMove(board, best);
    benchmark::DoNotOptimize(best);
  }
  state.counters["allocations"] = static_cast<double>(allocations.load() - before);
}
BENCHMARK(BM_ChooseComputerMove)->DenseRange(0, 11);

// All positions in turn: the figure the table reports.
void BM_ChooseComputerMoveAll(benchmark::State& state) {
  std::vector<Board> boards = Positions();
  long before = allocations.load();
  for (auto _ : state) {
    for (const Board& board : boards) {
      BestMove best;
      best.Score = kNoMove;
      ChooseComputerMove(board, best);
      benchmark::DoNotOptimize(best);
    }
  }
  state.counters["allocations"] = static_cast<double>(allocations.load() - before);
  state.counters["per_move_ns"] =
      benchmark::Counter(static_cast<double>(state.iterations() * static_cast<long>(boards.size())),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ChooseComputerMoveAll);

// A searching level over all positions, BLUE to move: every position of every search counts.
void BM_ComputerPlayer(benchmark::State& state) {
  std::vector<Board> boards = Positions();
  ComputerPlayer player(static_cast<int>(state.range(0)));
  long before = allocations.load();
  long nodes = 0;
  for (auto _ : state) {
    for (const Board& board : boards) {
      Move move;
      benchmark::DoNotOptimize(player.Choose(board, kPlayer2Side, move));
      benchmark::DoNotOptimize(move);
      nodes += player.figures().nodes;
    }
  }
  state.counters["allocations"] = static_cast<double>(allocations.load() - before);
  state.counters["nodes"] = static_cast<double>(nodes);
  state.counters["per_move_ns"] =
      benchmark::Counter(static_cast<double>(state.iterations() * static_cast<long>(boards.size())),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ComputerPlayer)->DenseRange(2, 4)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace marvolen

BENCHMARK_MAIN();
