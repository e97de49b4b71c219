#include "door/leaving.h"

#include "common/error_numbers.h"
#include "game/game_index.h"
#include "publish/all_bulletins.h"
#include "publish/bulletin.h"
#include "publish/bulletin_rows.h"
#include "session/league_seats.h"

namespace marvolen {
namespace {

// The dots go to the caller; a scoreboard line the writers left out goes to the log, once for
// the bulletins and the page together.
class CallerDots final : public ProgressSink {
 public:
  explicit CallerDots(DoorContext& context) : context_(context) {}
  void Dot() override { context_.door.ShowText("."); }
  void LeftOut(int64_t number, std::string_view line) override {
    left_out_.Note(number, line);
    for (const std::string& text : left_out_.Take()) context_.WriteLog(text);
  }

 private:
  DoorContext& context_;
  LeftOutLines left_out_;
};

// The caller sees a dot per game; every file is written under the error trap, whose failure that
// returns (a file not found) only leaves that file unwritten; a page that cannot be written is
// logged, and the caller leaves as ever.
class CallerBulletins final : public BulletinWriter {
 public:
  explicit CallerBulletins(DoorContext& context) : context_(context), dots_(context) {
    context.door.GetTime();
    heading_ = BulletinHeading{context.state.BbsName, context.clock.Now().date,
                               context.state.TimeText, false};
  }
  BulletinHeading Heading() override { return heading_; }
  ProgressSink& Dots() override { return dots_; }
  Status Write(BulletinFile /*file*/, const std::string& /*path*/,
               const std::function<Status()>& write) override {
    (void)context_.trap.Run(context_.section, write);
    return Status::Ok();
  }
  void PageSkipped(const std::string& line) override { context_.WriteLog(line); }

 private:
  DoorContext& context_;
  CallerDots dots_;
  BulletinHeading heading_;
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
  // has no part in any more is left out, as mvkill writes them too; with stored games against the
  // computer its seat is named with its level; the classic door reads nothing more for its
  // bulletins.
  const ShownRows shown =
      ShownBulletinRows(context.files, BulletinRowsFromTable(context.table),
                        {.league_play = LeagueDoorOn(context.extensions.interbbs),
                         .computer_games = context.extensions.computer.stored_games});
  CallerBulletins writer(context);
  const WebSettings& web = context.extensions.web;
  // A game the page cannot read just now only loses its picture: the caller is leaving.
  const InterBbsSettings& league = context.extensions.interbbs;
  const BulletinTargets targets{context.config.AsciiBulletin,
                                context.config.AnsiBulletin,
                                web.html_bulletin,
                                web.refresh,
                                context.extensions.history.keep,
                                PageReadFailure::kSkip,
                                context.extensions.ratings.keep,
                                league.LeaguePlayOn() ? league.league : std::string()};
  (void)WriteAllBulletins(context.files, shown, targets, writer);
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
