#include "door/leaving.h"

#include "common/error_numbers.h"
#include "play/bulletin_rows.h"
#include "play/page_games.h"
#include "publish/bulletin.h"
#include "publish/game_index.h"
#include "publish/html_bulletin.h"
#include "session/league_seats.h"

namespace marvolen {
namespace {

class CallerDots final : public ProgressSink {
 public:
  explicit CallerDots(DoorLibrary& door) : door_(door) {}
  void Dot() override { door_.ShowText("."); }

 private:
  DoorLibrary& door_;
};

}  // namespace

Next GoodbyeCommand(DoorContext& context) {
  DoorLibrary& door = context.door;
  door.ShowLine();
  door.ShowLine("Thanks for calling!");
  door.ShowLine();
  bool kept = context.state.BbsKeepsLine == 1;
  // A door on the BBS's standard input and output cannot drop the line: the caller is told so
  // rather than left wondering why G behaves like Q.
  if (kept) door.ShowLine(kLineKeptNotice);
  context.WriteLog("Caller used (G)oodbye Option in Door");
  if (kept) context.WriteLog(kLineKeptLog);
  door.HangUp();
  door.ExitDoor();
  return Next::kMenu;  // not reached: ExitDoor leaves the door
}

void UpdateBulletins(DoorContext& context) {
  context.LoadIndex(context.section, context.table, true, true);
  // With league play on, a caller of another board is named "ALICE@Far BBS" and a game this board
  // has no part in any more is left out, as mvkill writes them too; the classic door reads nothing
  // more for its bulletins.
  ShownRows shown;
  if (LeagueDoorOn(context.extensions.interbbs)) {
    shown = LeagueBulletinRows(context.files, BulletinRowsFromTable(context.table));
  } else {
    shown.plain = BulletinRowsFromTable(context.table);
    shown.named = shown.plain;
  }
  const std::vector<BulletinRow>& rows = shown.named;
  context.door.GetTime();
  BulletinHeading heading{context.state.BbsName, context.clock.Now().date, context.state.TimeText,
                          false};
  CallerDots dots(context.door);
  for (const auto& [path, ansi] : {std::pair{&context.config.AsciiBulletin, false},
                                   std::pair{&context.config.AnsiBulletin, true}}) {
    if (*path == "NULL") continue;
    // Init-captures, because clang before 16 cannot capture a structured binding.
    context.trap.Run(context.section, [&context, &rows, &heading, &dots, path = path, ansi = ansi] {
      return WriteBulletin(context.files, *path, ansi, rows, heading, dots);
    });
  }
  const WebSettings& web = context.extensions.web;
  if (web.html_bulletin.empty()) return;
  // A game the page cannot read just now only loses its picture: the caller is leaving.
  const std::vector<PageGame> games =
      ShownPageGames(context.files, shown, context.extensions.history.keep, PageReadFailure::kSkip)
          .value();
  const PageHeading page_heading{heading.bbs_name, heading.date, heading.time_text, web.refresh};
  context.trap.Run(context.section, [&context, &web, &games, &page_heading, &dots] {
    return WriteHtmlBulletin(context.files, web.html_bulletin, games, page_heading, dots);
  });
}

Next QuitCommand(DoorContext& context) {
  DoorLibrary& door = context.door;
  SessionState& state = context.state;
  door.ClearScreen();
  door.ShowLine();
  door.ShowLine();
  state.HeadingFlag = 1;
  door.ShowLine("Thank you for playing " + state.ProductName + ", brought to you by");
  state.HeadingFlag = 1;
  door.ShowLine(kGreen, state.SysopFirstName + " " + state.SysopLastName);
  state.HeadingFlag = 1;
  door.ShowLine(kYellow, "and");
  state.HeadingFlag = 1;
  door.ShowLine(kCyan, state.BbsName);
  door.ShowLine();
  door.ShowLine();
  door.ShowText("Please wait while I update the scoreboard .");
  UpdateBulletins(context);
  door.ShowLine();
  door.ExitDoor();
  return Next::kMenu;  // not reached: ExitDoor leaves the door
}

}  // namespace marvolen
