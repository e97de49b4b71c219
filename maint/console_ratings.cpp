#include "maint/console_ratings.h"

#include <string>
#include <vector>

#include "common/error_numbers.h"
#include "common/fields.h"
#include "common/file_names.h"
#include "platform/extensions_file.h"
#include "publish/ratings_table.h"

namespace marvolen {

namespace {

// A torn line of the scoreboard, told on standard error.
class TornLinesToErrors final : public ProgressSink {
 public:
  explicit TornLinesToErrors(std::ostream& errors) : errors_(errors) {}
  void Dot() override {}
  void LeftOut(int64_t number, std::string_view line) override {
    left_out_.Note(number, line);
    for (const std::string& text : left_out_.Take()) errors_ << "mvkill: " << text << "\n";
  }

 private:
  std::ostream& errors_;
  LeftOutLines left_out_;
};

}  // namespace

int PrintRatings(FileSystem& game, std::ostream& out, std::ostream& errors) {
  std::vector<std::string> problems;
  // The sysop's link for the scoreboard is followed as by every other run ([files] links).
  if (LoadExtensionSettings(game, problems).files.links) {
    game.AllowLinks({kLogFileName, kScoreboardFileName});
  }
  TornLinesToErrors torn(errors);
  Result<RatingTable> table = ReadScoreboardRatings(game, &torn);
  if (!table) {
    errors << "mvkill: " << kScoreboardFileName << " could not be read (error " << table.number()
           << ": " << ErrorMessage(table.number()) << ")\n";
    return kRatingsUnreadable;
  }
  out << RatingsTabText(*table);
  out.flush();
  return kRatingsPrinted;
}

}  // namespace marvolen
