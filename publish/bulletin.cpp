/*
 * Lays out the text bulletin, plain or coloured, and hands it to a ByteSink. The heading, the rows
 * and the closing rule are gathered in one string and go out in a single write; the Hall of Fame,
 * the ratings and the league table follow on the same sink, in that order, and the first failure
 * ends the sequence. BuildBulletin and WriteBulletin both run WriteBulletinTo and differ in where
 * the bytes go: a string, or the file being replaced.
 */
#include "publish/bulletin.h"

#include "common/fields.h"
#include "common/number_text.h"
#include "common/product.h"
#include "publish/bulletin_text.h"
#include "publish/league_table.h"
#include "publish/ratings_table.h"
#include "publish/scoreboard.h"

namespace marvolen {

namespace {

// Names are cut to this before they are padded to kNameColumnWidth, so a full 25-character name
// still has four spaces after it.
constexpr std::size_t kNameWidth = 25;
constexpr std::size_t kNameColumnWidth = 29;
constexpr std::size_t kNextCodeWidth = 3;
constexpr const char* kStatusText = "Game Status as of ";

// A number wider than `width` is kept whole and pushes the rest of the line right: in width 3, 7
// gets two spaces before it and 1234 stays 1234.
std::string RightAligned(int number, std::size_t width) {
  std::string text = std::to_string(number);
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

std::string Spaces(std::size_t count) { return std::string(count, ' '); }

// A name column: the text, then spaces to the column's width.
std::string NameColumn(std::string_view text) {
  return PackField(PrintableText(text), kNameColumnWidth);
}

void AddLine(std::string& bulletin, std::string_view line) {
  bulletin.append(line);
  bulletin += kLineEnd;
}

void AddHeading(std::string& bulletin, bool ansi, const BulletinHeading& heading) {
  std::string date = FormatDate4(heading.date);
  // Keeps hh:mm even if the maintenance text carries seconds; the door's text is used whole.
  std::string time = heading.maintenance ? heading.time_text.substr(0, 5) : heading.time_text;
  std::string bbs_name = PrintableText(heading.bbs_name);
  std::string title = ProductTitle();

  AddLine(bulletin, " ");
  AddLine(bulletin, (ansi ? kAnsiBrightCyan : "") + bbs_name + BbsCreditLine(bbs_name));
  // The door's eight-character time ends in column 80, as the credit line above does; the
  // utility's hh:mm keeps its 64 spaces and ends in column 79.
  AddLine(bulletin, date + Spaces(heading.maintenance ? 64 : 62) + time);
  AddLine(bulletin, Spaces(32) + title);
  AddLine(bulletin, " ");
  std::string status = (ansi ? kAnsiBrightGreen : "") + std::string(kStatusText) + date;
  if (heading.maintenance) {
    AddLine(bulletin, Spaces(23) + status + " " + time);
  } else {
    AddLine(bulletin, Spaces(27) + status);
  }
  std::string rule = (ansi ? kAnsiWhite : "") + std::string(kRuleWidth, kSingleLine);
  AddLine(bulletin, rule);
  // "Player Two" starts in column 34 (16 + 17 characters before it) and "Next" in column 63 (10 +
  // 19 more), above the fields that AddRow puts there, so the widths must change together.
  AddLine(bulletin, (ansi ? kAnsiHeadingCyan : "") + std::string("Game  Player One") + Spaces(17) +
                        "Player Two" + Spaces(19) +
                        (heading.maintenance ? "Next   Guesses" : "Next   Moves"));
  AddLine(bulletin, rule);
}

void AddRow(std::string& bulletin, bool ansi, bool maintenance, const BulletinRow& row) {
  std::string player_two = row.player_two == kEmptySeat
                               ? (maintenance ? kMaintenanceEmptySeat : kDoorEmptySeat)
                               : row.player_two.substr(0, kNameWidth);
  std::string line;
  // Colour codes go in outside the padded fields: counted as text, they would use up the width and
  // shift the columns of the ANSI bulletin.
  if (ansi) line += kAnsiBrightWhite;
  line += RightAligned(row.number, 3) + " ";
  if (ansi) line += kAnsiBrightGreen;
  line += NameColumn(row.player_one.substr(0, kNameWidth));
  if (ansi) line += kAnsiBrightYellow;
  line += NameColumn(player_two);
  if (ansi) line += kAnsiBrightMagenta;
  line += PackField(PrintableText(row.next_code), kNextCodeWidth) + Spaces(4);
  line += RightAligned(row.moves, 4);
  AddLine(bulletin, line);
}

HallOfFameLayout LayoutFor(bool ansi, bool maintenance) {
  if (maintenance) {
    return ansi ? HallOfFameLayout::kMaintenanceAnsi : HallOfFameLayout::kMaintenanceAscii;
  }
  return ansi ? HallOfFameLayout::kDoorAnsi : HallOfFameLayout::kDoorAscii;
}

}  // namespace

Status WriteBulletinTo(FileSystem& files, ByteSink& out, bool ansi,
                       const std::vector<BulletinRow>& rows, const BulletinHeading& heading,
                       ProgressSink& sink, const RatingTable* ratings) {
  // The headings and rows are a few kilobytes; the Hall of Fame after them streams.
  std::string bulletin;
  AddHeading(bulletin, ansi, heading);
  for (const BulletinRow& row : rows) {
    AddRow(bulletin, ansi, heading.maintenance, row);
    sink.Dot();
  }
  AddLine(bulletin, (ansi ? kAnsiWhite : "") + std::string(kRuleWidth, kDoubleLine));
  Status written = out.Write(bulletin);
  if (!written) return written;
  auto hall_of_fame =
      WriteHallOfFame(files, out, LayoutFor(ansi, heading.maintenance), heading.bbs_name, &sink);
  if (!hall_of_fame) return hall_of_fame.status();
  // The ratings follow a Hall of Fame that was written, so without one they are left out even when
  // `ratings` is given; the league table below does not depend on it.
  if (*hall_of_fame && ratings) {
    if (Status rated = out.Write(RatingsBulletinSection(*ratings, ansi)); !rated) return rated;
  }
  if (heading.league_table == nullptr) return Status::Ok();
  return out.Write(LeagueTableText(*heading.league_table, ansi));
}

Result<std::string> BuildBulletin(FileSystem& files, bool ansi,
                                  const std::vector<BulletinRow>& rows,
                                  const BulletinHeading& heading, ProgressSink& sink,
                                  const RatingTable* ratings) {
  std::string bulletin;
  // The sink fills `bulletin`, which is returned on success; after a failure the part already
  // built is dropped.
  StringSink out(bulletin);
  Status built = WriteBulletinTo(files, out, ansi, rows, heading, sink, ratings);
  if (!built) return built;
  return bulletin;
}

Status WriteBulletin(FileSystem& files, const std::string& path, bool ansi,
                     const std::vector<BulletinRow>& rows, const BulletinHeading& heading,
                     ProgressSink& sink, const RatingTable* ratings) {
  return files.ReplaceFileFrom(path, [&](ByteSink& out) {
    return WriteBulletinTo(files, out, ansi, rows, heading, sink, ratings);
  });
}

std::vector<BulletinRow> BulletinRowsFromTable(const GameTable& table) {
  std::vector<BulletinRow> rows;
  // Game numbers start at 1, and the second bound keeps a count above 100 from reading past the
  // table's fixed array.
  for (int game = 1; game <= table.count && game <= kMaxTableEntries; ++game) {
    const IndexEntry& entry = table.entry(game);
    rows.push_back(BulletinRow{game, entry.PlayerOne, entry.PlayerTwo, entry.NextCode,
                               ReadWholeNumber(entry.MoveText, -9999, 9999, 0)});
  }
  return rows;
}

}  // namespace marvolen
