// bench_ratings DIR RESULTS RUNS: writes into DIR a scoreboard of RESULTS results (every kind of
// line, 2,000 players, about a hundred results a day over the days they need) and replays it into
// the ratings table RUNS times as Y, the bulletins and mvkill --ratings do, from the file; prints
// the median milliseconds, the results and the players rated:
//   <ms> <results> <players>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "common/dates.h"
#include "game/result_line.h"
#include "publish/ratings_table.h"

namespace marvolen {
namespace {

constexpr int kPlayers = 2000;
constexpr int kResultsADay = 100;

std::string Player(unsigned number) { return "PLAYER " + std::to_string(number % kPlayers); }

// The date `day` days after 01-01-2020, by a plain month walk.
Date DayAfterStart(int day) {
  Date date{1, 1, 2020};
  static constexpr int kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (int left = day; left > 0; --left) {
    const bool leap = date.year % 4 == 0 && (date.year % 100 != 0 || date.year % 400 == 0);
    const int length = date.month == 2 && leap ? 29 : kLengths[date.month - 1];
    if (++date.day > length) {
      date.day = 1;
      if (++date.month > 12) {
        date.month = 1;
        ++date.year;
      }
    }
  }
  return date;
}

int Run(const std::string& dir, long results, int runs) {
  std::string scoreboard;
  unsigned seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  std::string date;
  for (long i = 0; i < results; ++i) {
    if (i % kResultsADay == 0)
      date = FormatDate4(DayAfterStart(static_cast<int>(i / kResultsADay)));
    const unsigned a = next() >> 8;
    unsigned b = next() >> 8;
    if (a % kPlayers == b % kPlayers) ++b;
    const ResultKind kinds[] = {ResultKind::kWin,     ResultKind::kWin,  ResultKind::kWin,
                                ResultKind::kDefault, ResultKind::kDraw, ResultKind::kTime};
    const ScoreboardResult result{kinds[next() % 6], Player(a), Player(b), date,
                                  static_cast<int>(next() % 90)};
    scoreboard += FormatResultLine(result) + "\r\n-----\r\n";
  }
  std::ofstream(dir + "/" + kScoreboardFileName, std::ios::binary) << scoreboard;
  std::unique_ptr<FileSystem> files = MakePosixFileSystem(dir);
  std::vector<double> times;
  std::size_t players = 0;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    Result<RatingTable> table = ReadScoreboardRatings(*files);
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
    if (!table) return 1;
    players = table->players.size();
  }
  std::sort(times.begin(), times.end());
  std::printf("%.1f %ld %zu\n", times[times.size() / 2], results, players);
  return 0;
}

}  // namespace
}  // namespace marvolen

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: bench_ratings DIR RESULTS RUNS\n");
    return 64;
  }
  return marvolen::Run(argv[1], std::atol(argv[2]), std::max(1, std::atoi(argv[3])));
}
