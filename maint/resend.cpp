#include "maint/resend.h"

#include <memory>
#include <vector>

#include "common/error_numbers.h"
#include "common/fields.h"
#include "common/file_names.h"
#include "maint/toss_context.h"
#include "platform/extensions_file.h"

namespace marvolen {

int RunResend(FileSystem& game, const OpenDirectory& open_directory, const std::string& link_text,
              std::ostream& out) {
  std::vector<std::string> problems;
  const ExtensionSettings extensions = LoadExtensionSettings(game, problems);
  const InterBbsSettings& league = extensions.interbbs;
  if (LeaguePlayOff(league, "nothing to resend", out)) return kTossDone;
  const std::optional<FtnAddress> link = ParseFtnAddress(link_text);
  if (!link || league.FindLink(*link) == nullptr) {
    out << "mvkill --resend: " << PrintableText(link_text.substr(0, 40))
        << " is not one of this board's links\n";
    return kTossNoLink;
  }
  const std::string path = game.CanonicalPath(kSentFolder);
  Result<int> written = Error{kPathNotFound, kSentFolder};
  if (!path.empty()) {
    std::unique_ptr<FileSystem> sent = open_directory(path);
    written = ResendThrough(*sent, league, *link, open_directory);
  }
  const std::string line = written ? "League packets written again for " + FtnAddressText(*link) +
                                         ": " + std::to_string(*written)
                                   : "League packets cannot be written again for " +
                                         FtnAddressText(*link) + " " + ErrorText(written.number());
  (void)game.Append(kLogFileName, line + "\r\n");
  out << line << "\n";
  return written ? kTossDone : kTossNoInbound;
}

}  // namespace marvolen
