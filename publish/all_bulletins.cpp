#include "publish/all_bulletins.h"

#include <optional>
#include <utility>
#include <vector>

#include "common/error_numbers.h"
#include "common/fields.h"
#include "publish/html_bulletin.h"

namespace marvolen {
namespace {

constexpr const char* kNullBulletin = "NULL";

Status WriteTextBulletin(FileSystem& files, const std::vector<BulletinRow>& rows, BulletinFile file,
                         const std::string& path, BulletinWriter& writer) {
  writer.Enter(file);
  if (path != kNullBulletin) {
    Status announced = writer.Announce(file);
    if (!announced) return announced;
    const BulletinHeading heading = writer.Heading();
    const bool ansi = file == BulletinFile::kAnsi;
    Status written = writer.Write(file, path, [&files, &rows, &path, &heading, &writer, ansi] {
      return WriteBulletin(files, path, ansi, rows, heading, writer.Dots());
    });
    if (!written) return written;
  }
  writer.Leave(file);
  return Status::Ok();
}

Status WritePage(FileSystem& files, const ShownRows& shown, const BulletinTargets& targets,
                 BulletinWriter& writer) {
  writer.Enter(BulletinFile::kPage);
  Status announced = writer.Announce(BulletinFile::kPage);
  if (!announced) return announced;
  const BulletinHeading heading = writer.Heading();
  const PageHeading page_heading{heading.bbs_name, heading.date, heading.time_text,
                                 targets.page_refresh};
  Result<std::vector<PageGame>> games =
      ShownPageGames(files, shown, targets.history_kept, targets.page_read_failure);
  if (!games) return games.status();
  // The program's Write sees a page that was written or skipped, never a failure to stop on.
  std::optional<Error> skipped;
  Status written = writer.Write(
      BulletinFile::kPage, targets.page,
      [&files, &targets, &games, &page_heading, &writer, &skipped]() -> Status {
        Status page = WriteHtmlBulletin(files, targets.page, *games, page_heading, writer.Dots());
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

std::string PageFolderProblem(FileSystem& files, const std::string& page) {
  const std::size_t slash = page.find_last_of('/');
  if (page.empty() || slash == std::string::npos) return "";
  const std::string folder = slash == 0 ? "/" : page.substr(0, slash);
  if (!files.CanonicalPath(folder).empty()) return "";
  return "[web] html_bulletin " + PrintableText(page) + ": the folder " + PrintableText(folder) +
         " does not exist - the web page is not written until it does";
}

Status WriteAllBulletins(FileSystem& files, const ShownRows& shown, const BulletinTargets& targets,
                         BulletinWriter& writer) {
  for (const auto& [file, path] : {std::pair{BulletinFile::kAscii, &targets.ascii},
                                   std::pair{BulletinFile::kAnsi, &targets.ansi}}) {
    Status written = WriteTextBulletin(files, shown.named, file, *path, writer);
    if (!written) return written;
  }
  if (targets.page.empty()) return Status::Ok();
  return WritePage(files, shown, targets, writer);
}

}  // namespace marvolen
