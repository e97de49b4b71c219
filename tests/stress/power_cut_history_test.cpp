// Power cuts during a maintenance run that archives a finished game and renumbers games with
// their histories: after a cut at any step, the finished game is still a game file or whole in
// the archive (never neither), and every history beside a game is that game's.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "game/game_history.h"
#include "maint/archive.h"
#include "maint/maintenance_run.h"
#include "tests/stress/faults_files.h"
#include "tests/support/crash_files.h"
#include "tests/unit/maint/maintenance_fixture.h"

namespace marvolen::testing {
namespace {

using Syncs = CrashFileSystem::Syncs;

struct Figures {
  int cuts = 0;
  int images = 0;
  int lost = 0;       // the finished game neither a file nor whole in the archive
  int misplaced = 0;  // a history beside a game it cannot be
};

Figures CutEverywhere(Syncs syncs) {
  MaintenanceFixture fixture;
  fixture.WriteConfig(10, "NULL", "NULL");
  fixture.dir.Write("MARVOLEN.INI", "[history]\r\nkeep = yes\r\narchive = MARVOLEN.PDN\r\n");
  GameRecord given_up = MaintenanceFixture::Game("GAVE", "UP", 4, "12-19-26 09:00:00", 0);
  given_up.GameOver = 1;
  fixture.WriteGame(1, given_up);
  fixture.dir.Write("MARVOLEN.001.HIS",
                    HistoryHeader(given_up) + "\r\n0 BLUE 12-19-2026 09:00:00 GAVE-UP\r\n");
  for (int number : {3, 5}) {
    GameRecord game =
        MaintenanceFixture::Game("P" + std::to_string(number), "Q", 2, "12-19-26 09:00:00", 1);
    game.board.at(2, 2) = kEmpty;  // F2-E3
    game.board.at(3, 3) = kWhiteMan;
    fixture.WriteGame(number, game);
    fixture.dir.Write(GameSideFileName(number, kHistorySuffix),
                      HistoryHeader(game) + "\r\n1 WHITE 12-19-2026 09:00:00 F2-E3\r\n");
  }
  const std::string record = PackGameRecord(given_up);
  const std::string pdn = WritePdnGame(*ReadPdnSource(*fixture.files, 1, "The Test BBS"));

  Directory start;
  for (const auto& [name, bytes] : TakeSnapshot(fixture.dir.path())) start[name] = bytes;
  CrashFileSystem files(start, syncs);
  files.Unwatched("MARVOLEN.LOG");
  Figures figures;
  std::set<Directory> images;
  auto cut = [&] {
    ++figures.cuts;
    for (Directory& image : files.PowerCutImages()) images.insert(std::move(image));
  };
  cut();
  files.OnStep(cut);
  VirtualClock clock(kMaintenanceDay);
  SeededRandom random(7);
  std::ostringstream output;
  StreamConsole console(output, false);
  MaintenanceContext context{files, clock, random, console};
  EXPECT_EQ(RunMaintenance(context, ""), kRunCompleted) << output.str();
  files.OnStep(nullptr);
  cut();

  for (const Directory& image : images) {
    ++figures.images;
    bool kept = false;
    for (int number = 1; number <= 5; ++number) {
      auto found = image.find(GameFileName(number));
      kept = kept || (found != image.end() && found->second == record);
    }
    auto archive = image.find("MARVOLEN.PDN");
    if (!kept && (archive == image.end() || archive->second.find(pdn) == std::string::npos)) {
      ++figures.lost;
    }
    for (int number = 1; number <= 5; ++number) {
      auto game = image.find(GameFileName(number));
      auto history = image.find(GameSideFileName(number, kHistorySuffix));
      if (game == image.end() || history == image.end()) continue;
      Result<GameRecord> unpacked = UnpackGameRecord(game->second);
      if (unpacked && !HistoryFitsGame(history->second, *unpacked)) ++figures.misplaced;
    }
  }
  return figures;
}

TEST(PowerCutHistory, TheArchivedGameAndEveryHistoryComeBackWhole) {
  const Figures figures = CutEverywhere(Syncs::kHonoured);
  std::printf(
      "power cut with history: %d cuts, %d images: %d lost the finished game, %d with a "
      "history beside the wrong game\n",
      figures.cuts, figures.images, figures.lost, figures.misplaced);
  EXPECT_GT(figures.images, 10);
  EXPECT_EQ(figures.lost, 0);
  EXPECT_EQ(figures.misplaced, 0);
}

// Negative control: with every sync ignored, some cut leaves the finished game deleted and not in
// the archive.
TEST(PowerCutHistory, NegativeControlWithoutSyncsLosesTheFinishedGame) {
  const Figures figures = CutEverywhere(Syncs::kIgnored);
  EXPECT_GT(figures.lost, 0);
}

}  // namespace
}  // namespace marvolen::testing
