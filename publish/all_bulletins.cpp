/*
 * Writes the ASCII bulletin, the ANSI bulletin and the web page in one pass, in that order.
 * WriteAllBulletins reads the league table up front and creates one PassRatings, and every writer
 * shares both, so the files agree with each other. BulletinWriter frames each file with Enter,
 * Announce, Write and Leave. A failed text bulletin ends the pass before the files after it, while
 * a page that cannot be written is reported as skipped and the pass still succeeds.
 */
#include "publish/all_bulletins.h"

#include <optional>
#include <utility>
#include <vector>

#include "common/error_numbers.h"
#include "common/fields.h"
#include "publish/html_bulletin.h"
#include "publish/league_table.h"
#include "publish/ratings_table.h"

namespace marvolen {
namespace {

constexpr const char* kNullBulletin = "NULL";

// The table of the best rated players for every file of one pass, replayed from the scoreboard
// once, by the first file that is written (inside its Write, so that a failed read is that
// file's failure); none when [ratings] is off.
class PassRatings {
 public:
  PassRatings(FileSystem& files, bool kept, ProgressSink& sink)
      : files_(files), kept_(kept), sink_(sink) {}
  // A null pointer is a success here and means there are no ratings to show; callers must test the
  // Result first, then the pointer. A failed read leaves table_ empty, so a later call reads
  // again. The pointer refers into this object and is valid only while it lives.
  Result<const RatingTable*> Table() {
    if (!kept_) return nullptr;
    if (!table_) {
      Result<RatingTable> read = ReadScoreboardRatings(files_, &sink_);
      if (!read) return read.error();
      table_ = std::move(read).value();
    }
    return &*table_;
  }

 private:
  FileSystem& files_;
  bool kept_;
  ProgressSink& sink_;
  std::optional<RatingTable> table_;
};

// With the path "NULL" the file is still entered and left, but nothing is announced or written. An
// error returns at once, so Leave runs only for a file that was written or switched off.
Status WriteTextBulletin(FileSystem& files, const std::vector<BulletinRow>& rows, BulletinFile file,
                         const std::string& path, const LeagueTable* league_table,
                         BulletinWriter& writer, PassRatings& ratings) {
  writer.Enter(file);
  if (path != kNullBulletin) {
    Status announced = writer.Announce(file);
    if (!announced) return announced;
    BulletinHeading heading = writer.Heading();
    heading.league_table = league_table;
    const bool ansi = file == BulletinFile::kAnsi;
    Status written =
        writer.Write(file, path, [&files, &rows, &path, &heading, &writer, &ratings, ansi] {
          Result<const RatingTable*> table = ratings.Table();
          if (!table) return table.status();
          return WriteBulletin(files, path, ansi, rows, heading, writer.Dots(), *table);
        });
    if (!written) return written;
  }
  writer.Leave(file);
  return Status::Ok();
}

// Failures are of two kinds. Announcing, gathering the games or Write itself failing is returned
// and ends the pass; failing to get the ratings or to write the HTML is only noted in `skipped`.
// With both text bulletins set to "NULL", the page is the first to ask for the ratings, so a bad
// scoreboard then skips the page instead of stopping the pass.
Status WritePage(FileSystem& files, const ShownRows& shown, const BulletinTargets& targets,
                 const LeagueTable* league_table, BulletinWriter& writer, PassRatings& ratings) {
  writer.Enter(BulletinFile::kPage);
  Status announced = writer.Announce(BulletinFile::kPage);
  if (!announced) return announced;
  const BulletinHeading heading = writer.Heading();
  const PageHeading page_heading{heading.bbs_name, heading.date, heading.time_text,
                                 targets.page_refresh, league_table};
  Result<std::vector<PageGame>> games =
      ShownPageGames(files, shown, targets.history_kept, targets.page_read_failure);
  if (!games) return games.status();
  // The program's Write sees a page that was written or skipped, never a failure to stop on.
  std::optional<Error> skipped;
  Status written = writer.Write(
      BulletinFile::kPage, targets.page,
      [&files, &targets, &games, &page_heading, &writer, &skipped, &ratings]() -> Status {
        Result<const RatingTable*> table = ratings.Table();
        Status page = table.status();
        if (table) {
          page =
              WriteHtmlBulletin(files, targets.page, *games, page_heading, writer.Dots(), *table);
        }
        // Cleared on each run of the callback, so an error from an earlier run cannot outlast a
        // later success.
        skipped.reset();
        if (!page) skipped = page.error();
        return Status::Ok();
      });
  if (!written) return written;
  if (skipped) writer.PageSkipped(PageSkippedLine(targets.page, *skipped));
  writer.Leave(BulletinFile::kPage);
  return Status::Ok();
}

}  // namespace

std::string PageSkippedLine(const std::string& path, const Error& error) {
  return PrintableText(path) + " could not be written (error " + std::to_string(error.number) +
         ": " + std::string(ErrorMessage(error.number)) + ") - the web page was left as it was";
}

// Returns the warning text, or an empty string when there is nothing to report: no page is
// configured, its path has no slash, or its folder resolves.
std::string PageFolderProblem(FileSystem& files, const std::string& page) {
  const std::size_t slash = page.find_last_of('/');
  if (page.empty() || slash == std::string::npos) return "";
  // For "/page.htm" the slash is at 0 and substr would give an empty folder, so the root is named
  // outright; "/web/page.htm" gives "/web".
  const std::string folder = slash == 0 ? "/" : page.substr(0, slash);
  if (!files.CanonicalPath(folder).empty()) return "";
  return "[web] html_bulletin " + PrintableText(page) + ": the folder " + PrintableText(folder) +
         " does not exist - the web page is not written until it does";
}

Status WriteAllBulletins(FileSystem& files, const ShownRows& shown, const BulletinTargets& targets,
                         BulletinWriter& writer) {
  PassRatings ratings(files, targets.ratings_kept, writer.Dots());
  // The league table read once for the three files, so that all three show the same table.
  const std::optional<LeagueTable> league = ReadLeagueTable(files, targets.league);
  // Points into the local optional, which outlives every writer called below; null when there is
  // no league table.
  const LeagueTable* league_table = league ? &*league : nullptr;
  for (const auto& [file, path] : {std::pair{BulletinFile::kAscii, &targets.ascii},
                                   std::pair{BulletinFile::kAnsi, &targets.ansi}}) {
    Status written =
        WriteTextBulletin(files, shown.named, file, *path, league_table, writer, ratings);
    if (!written) return written;
  }
  // An empty path turns the page off entirely, without the Enter and Leave that a "NULL" text
  // bulletin still gets.
  if (targets.page.empty()) return Status::Ok();
  return WritePage(files, shown, targets, league_table, writer, ratings);
}

}  // namespace marvolen
