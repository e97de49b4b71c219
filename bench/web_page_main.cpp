// bench_web_page DIR RUNS: in a game directory made by bench_fixture, writes the ANSI bulletin
// and the web page RUNS times each, as mvkill writes them (the page with its games read from their
// files), and prints the median milliseconds of each and the page's size in bytes:
//   <page ms> <ansi ms> <page bytes>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "game/game_index.h"
#include "publish/bulletin.h"
#include "publish/html_bulletin.h"
#include "publish/page_games.h"

namespace marvolen {
namespace {

class NoDots final : public ProgressSink {
 public:
  void Dot() override {}
};

double MedianMs(int runs, const std::function<bool()>& once) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    if (!once()) return -1;
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

int Run(const std::string& dir, int runs) {
  std::unique_ptr<FileSystem> files = MakePosixFileSystem(dir);
  GameTable table;
  if (!LoadGameIndex(*files, table)) return 1;
  const std::vector<BulletinRow> rows = BulletinRowsFromTable(table);
  const Date date{12, 20, 2026};
  NoDots dots;
  const double ansi = MedianMs(runs, [&] {
    return WriteBulletin(*files, "BENCH.ANS", true, rows,
                         BulletinHeading{"The Marvolen Bench BBS", date, "04:30", true}, dots)
        .ok();
  });
  const double page = MedianMs(runs, [&] {
    Result<std::vector<PageGame>> games = PageGamesFor(*files, rows, false, PageReadFailure::kStop);
    return games && WriteHtmlBulletin(*files, "BENCH.HTM", *games,
                                      PageHeading{"The Marvolen Bench BBS", date, "04:30", 0}, dots)
                        .ok();
  });
  Result<std::string> bytes = files->ReadFile("BENCH.HTM");
  if (ansi < 0 || page < 0 || !bytes) return 1;
  std::printf("%.3f %.3f %zu\n", page, ansi, bytes->size());
  return 0;
}

}  // namespace
}  // namespace marvolen

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: bench_web_page DIR RUNS\n");
    return 64;
  }
  return marvolen::Run(argv[1], std::atoi(argv[2]));
}
