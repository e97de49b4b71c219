#pragma once
// The one sequence that writes a board's bulletins, for every program that writes them (the
// door's quit, the daily run after renumbering, mvkill --toss): the ASCII bulletin, the ANSI
// bulletin, then the web page, over the same rows. What differs between the programs (what the
// caller or the console sees, the heading's texts, what a failure does) is the BulletinWriter's.
#include <functional>
#include <string>

#include "common/result.h"
#include "platform/files.h"
#include "publish/bulletin.h"
#include "publish/bulletin_rows.h"
#include "publish/page_games.h"

namespace marvolen {

enum class BulletinFile { kAscii, kAnsi, kPage };

// Where the three files go and how the page reads its games.
struct BulletinTargets {
  std::string ascii, ansi;  // "NULL": that bulletin is not written
  std::string page;         // empty: no page
  int page_refresh = 0;     // seconds; 0: the page does not ask to be reloaded
  bool history_kept = false;
  PageReadFailure page_read_failure = PageReadFailure::kSkip;
  bool ratings_kept = false;  // [ratings] keep: each file ends with the table of the best rated
  // [interbbs] league while league play is on: the league table of MARVOLEN.LGR goes after the
  // Hall of Fame of every file. Empty: none (the classic bulletins).
  std::string league{};
};

// A program's part in WriteAllBulletins. For each file in turn: Enter; then, unless it is not
// written, Announce, Heading, the page's games (for the page), Write; then Leave. A failure
// Announce or Write returns, or the page's games with PageReadFailure::kStop, ends the sequence
// with that failure (no Leave). The page is an extension and never ends a call or a run: a page
// that cannot be written (a folder that is not there, a full disk) is passed to PageSkipped, the
// old page stays, and the sequence goes on.
class BulletinWriter {
 public:
  virtual ~BulletinWriter() = default;
  // Each text bulletin, also one that is "NULL"; the page only when there is one.
  virtual void Enter(BulletinFile /*file*/) {}
  // Before a file that is written, before its heading is asked and its games are read.
  virtual Status Announce(BulletinFile /*file*/) { return Status::Ok(); }
  // The heading of the file about to be written (the page takes its name, date and time).
  virtual BulletinHeading Heading() = 0;
  virtual ProgressSink& Dots() = 0;
  // Runs `write`, which writes `file` to `path` whole and may be run again; what it returns is
  // the sequence's to stop on.
  virtual Status Write(BulletinFile file, const std::string& path,
                       const std::function<Status()>& write) = 0;
  // After a file, also a "NULL" one; the page only when there is one.
  virtual void Leave(BulletinFile /*file*/) {}
  // The page at `path` could not be written (`line`: PageSkippedLine): for the program's log.
  virtual void PageSkipped(const std::string& line) = 0;
};

// "PATH could not be written (error N: TEXT) - the web page was left as it was".
std::string PageSkippedLine(const std::string& path, const Error& error);

// Empty when the web page `page` ([web] html_bulletin) can be written as far as its folder goes;
// otherwise what the start-up of either program logs and warns of: "[web] html_bulletin PATH:
// the folder DIR does not exist - the web page is not written until it does".
std::string PageFolderProblem(FileSystem& files, const std::string& page);

// Writes the bulletins of `shown` (see ShownBulletinRows) as `targets` and `writer` say.
Status WriteAllBulletins(FileSystem& files, const ShownRows& shown, const BulletinTargets& targets,
                         BulletinWriter& writer);

}  // namespace marvolen
