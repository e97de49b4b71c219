// Which writes each path makes durable, and in what order: a game file is synced after its save
// and before its index entry is written, a new game's name before the index lists it, a result
// decided in its game's ending file before its line, its line before the game is saved, and no
// path syncs more than that. The calls are those the
// fault-injecting file system records (with no fault), less the activity log's appends and the
// reads; whole-file replacements are durable by themselves.
#include <gtest/gtest.h>

#include "tests/stress/door_paths.h"
#include "tests/support/faulty_files.h"
#include "tests/unit/maint/maintenance_fixture.h"

namespace marvolen::testing {
namespace {

bool Kept(const FileCall& call) {
  switch (call.op) {
    case FileOp::kWriteAt:
    case FileOp::kSync:
    case FileOp::kSyncDirectory:
    case FileOp::kAppend:
    case FileOp::kAppendDurably:
    case FileOp::kReplaceFile:
    case FileOp::kRename:
    case FileOp::kRemove: return call.name != "MARVOLEN.LOG";
    default: return false;
  }
}

std::vector<std::string> Writes(const std::vector<FileCall>& calls) {
  std::vector<std::string> writes;
  for (const FileCall& call : calls) {
    if (Kept(call)) writes.push_back(std::string(FileOpName(call.op)) + " " + call.name);
  }
  return writes;
}

int Syncs(const std::vector<std::string>& writes) {
  int syncs = 0;
  for (const std::string& write : writes) {
    if (write.rfind("Sync", 0) == 0 || write.rfind("AppendDurably", 0) == 0) ++syncs;
  }
  return syncs;
}

TEST(DurableWrites, EachDoorPathSyncsWhatItConfirmsAndNothingMore) {
  const std::map<std::string, std::vector<std::string>> expected = {
      {"save",
       {"WriteAt MARVOLEN.001", "Sync MARVOLEN.001", "WriteAt MARVOLEN.NDX", "Sync MARVOLEN.NDX"}},
      {"join of game 9",
       {"WriteAt MARVOLEN.009", "Sync MARVOLEN.009", "WriteAt MARVOLEN.NDX", "Sync MARVOLEN.NDX"}},
      {"save with the history kept",
       {"WriteAt MARVOLEN.001", "Sync MARVOLEN.001", "AppendDurably MARVOLEN.001.HIS",
        "WriteAt MARVOLEN.NDX", "Sync MARVOLEN.NDX"}},
      {"save kept after a dropped line",
       {"WriteAt MARVOLEN.001", "Sync MARVOLEN.001", "AppendDurably MARVOLEN.001.HIS",
        "WriteAt MARVOLEN.NDX", "Sync MARVOLEN.NDX"}},
      // The packet goes to a filebox outside the game folder (a synced dot-file renamed into it),
      // after the save and its entry; then the league file, replaced whole.
      {"league save",
       {"WriteAt MARVOLEN.001", "Sync MARVOLEN.001", "WriteAt MARVOLEN.NDX", "Sync MARVOLEN.NDX",
        "ReplaceFile MARVOLEN.001.LGE"}},
      {"begin",
       {"WriteAt MARVOLEN.002", "Sync MARVOLEN.002", "SyncDirectory .", "WriteAt MARVOLEN.NDX",
        "Sync MARVOLEN.NDX"}},
      {"begin against the computer",
       {"ReplaceFile MARVOLEN.002.CMP", "WriteAt MARVOLEN.002", "Sync MARVOLEN.002",
        "SyncDirectory .", "WriteAt MARVOLEN.NDX", "Sync MARVOLEN.NDX"}},
      {"win against the computer",
       {"WriteAt MARVOLEN.001", "Sync MARVOLEN.001", "WriteAt MARVOLEN.NDX", "Sync MARVOLEN.NDX",
        "AppendDurably MARVOLEN.001.END", "AppendDurably MARVOLEN.SCR", "WriteAt MARVOLEN.001",
        "Sync MARVOLEN.001", "Remove MARVOLEN.001.END", "WriteAt MARVOLEN.NDX",
        "Sync MARVOLEN.NDX"}},
      {"begin after a cut-off begin",
       {"WriteAt MARVOLEN.002", "Sync MARVOLEN.002", "SyncDirectory .", "WriteAt MARVOLEN.NDX",
        "Sync MARVOLEN.NDX"}},
      {"join",
       {"WriteAt MARVOLEN.001", "Sync MARVOLEN.001", "WriteAt MARVOLEN.NDX", "Sync MARVOLEN.NDX"}},
      // A result is decided in the game's ending file before its scoreboard line and the save;
      // without [rules] settings the file lives only until the record is saved.
      {"give-up",
       {"AppendDurably MARVOLEN.001.END", "AppendDurably MARVOLEN.SCR", "WriteAt MARVOLEN.001",
        "Sync MARVOLEN.001", "Remove MARVOLEN.001.END", "WriteAt MARVOLEN.NDX",
        "Sync MARVOLEN.NDX"}},
      {"win",
       {"AppendDurably MARVOLEN.001.END", "AppendDurably MARVOLEN.SCR", "WriteAt MARVOLEN.001",
        "Sync MARVOLEN.001", "Remove MARVOLEN.001.END", "WriteAt MARVOLEN.NDX",
        "Sync MARVOLEN.NDX"}},
      // With [rules] settings the ending file stays: it tells the game was drawn.
      {"draw",
       {"AppendDurably MARVOLEN.001.END", "AppendDurably MARVOLEN.SCR", "WriteAt MARVOLEN.001",
        "Sync MARVOLEN.001", "WriteAt MARVOLEN.NDX", "Sync MARVOLEN.NDX"}},
      {"blocked",
       {"AppendDurably MARVOLEN.001.END", "AppendDurably MARVOLEN.SCR", "WriteAt MARVOLEN.001",
        "Sync MARVOLEN.001", "Remove MARVOLEN.001.END", "WriteAt MARVOLEN.NDX",
        "Sync MARVOLEN.NDX"}},
      {"words choice", {"ReplaceFile MARVOLEN.ACC"}},
      {"bulletins", {"ReplaceFile MVBULL.ASC", "ReplaceFile MVBULL.ANS"}},
      {"web page", {"ReplaceFile MVBULL.ASC", "ReplaceFile MVBULL.ANS", "ReplaceFile MVWEB.HTM"}},
  };
  for (const DoorPath& path : DoorPaths()) {
    SCOPED_TRACE(path.name);
    TempDir dir;
    path.setup(dir);
    FaultyFileSystem files(MakePosixFileSystem(dir.path()));
    DoorSession session(files);
    UseBulletins(session);
    session.context.section = path.section;
    ASSERT_EQ(session.Run([&] { path.run(session); }), -1) << session.door.Screen();
    std::vector<std::string> writes = Writes(files.calls());
    EXPECT_EQ(writes, expected.at(path.name));
    if (std::string(path.name) == "save") {
      std::printf("syncs per move: %d (the game file and its index entry)\n", Syncs(writes));
    }
  }
}

// The first game ever also makes the index file, whose name is synced with it.
TEST(DurableWrites, TheFirstBeginSyncsTheNewIndexName) {
  TempDir dir;
  FaultyFileSystem files(MakePosixFileSystem(dir.path()));
  DoorSession session(files);
  session.door.Type("");
  ASSERT_EQ(session.Run([&] { BeginGameCommand(session.context); }), -1);
  EXPECT_EQ(
      Writes(files.calls()),
      (std::vector<std::string>{"WriteAt MARVOLEN.001", "Sync MARVOLEN.001", "SyncDirectory .",
                                "WriteAt MARVOLEN.NDX", "Sync MARVOLEN.NDX", "SyncDirectory ."}));
}

// A maintenance run syncs the directory once after its deletions and renames, before the
// bulletins and the index (each replaced durably) are written; the no-games ending syncs the
// removal of the index.
TEST(DurableWrites, AMaintenanceRunSyncsItsRenamesOnce) {
  struct Case {
    const char* name;
    std::vector<int> games;  // numbers of games in play; game 1 is given up in the first case
    std::vector<std::string> writes;
  };
  const std::vector<Case> cases = {
      {"renumbering",
       {2, 4},
       {"Remove MARVOLEN.001", "Rename MARVOLEN.002", "Rename MARVOLEN.004", "SyncDirectory .",
        "ReplaceFile MVBULL.ASC", "ReplaceFile MVBULL.ANS", "ReplaceFile MARVOLEN.NDX"}},
      {"nothing to rename",
       {1, 2},
       {"ReplaceFile MVBULL.ASC", "ReplaceFile MVBULL.ANS", "ReplaceFile MARVOLEN.NDX"}},
      {"no games", {}, {"Remove MARVOLEN.NDX", "SyncDirectory ."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MaintenanceFixture run;
    run.WriteConfig(10);
    run.dir.Write("MARVOLEN.NDX", "");
    if (c.games == std::vector<int>{2, 4}) {
      run.WriteGame(1, MaintenanceFixture::Game("GAVE", "UP", 4, "12-19-26 09:00:00"));
    }
    for (int number : c.games) {
      run.WriteGame(number, MaintenanceFixture::Game("ALPHA", "BRAVO", 1, "12-19-26 09:00:00"));
    }
    FaultyFileSystem files(MakePosixFileSystem(run.dir.path()));
    MaintenanceContext context{files, run.clock, run.random, run.console};
    ASSERT_EQ(RunMaintenance(context, ""), kRunCompleted) << run.Console();
    EXPECT_EQ(Writes(files.calls()), c.writes);
  }
}

}  // namespace
}  // namespace marvolen::testing
