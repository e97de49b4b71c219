#include "maint/resend.h"

#include <memory>
#include <vector>

#include "common/error_numbers.h"
#include "common/fields.h"
#include "common/file_names.h"
#include "interbbs/league_results.h"
#include "maint/toss_context.h"
#include "platform/extensions_file.h"

namespace marvolen {

namespace {

// The league's results written for `link` (a board that joins the league later has none of them):
// this board's own, whose home it is, and with this board passing packets on (the hub) every
// board's, since a member takes another board's packets from its hub alone; never a result of
// the link's own games. How many, or the first error.
Result<int> ResendResults(FileSystem& game, const InterBbsSettings& league, const FtnAddress& link,
                          const OpenDirectory& open_directory) {
  Result<LeagueResults> read = LoadLeagueResults(game);
  if (!read) return read.error();
  const InterBbsLink* secret = league.FindLink(link);
  std::unique_ptr<FileSystem> box;
  int written = 0;
  for (const LeagueResult& result : read->results) {
    const FtnAddress& home = result.game.home;
    if (home == link || (home != *league.address && !league.PassesPacketsOn())) continue;
    if (!box) box = open_directory(LinkBoxDirectory(league, link));
    Packet packet = ResultPacketOf(result, league.league);
    packet.from = *league.address;
    packet.to = link;
    if (Status sent = WritePacketToBox(*box, packet, secret->secret); !sent) return sent.error();
    ++written;
  }
  return written;
}

}  // namespace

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
  if (!written) return kTossNoInbound;
  // The league's results too, for a board that joins later: said only when there are some.
  const Result<int> results = ResendResults(game, league, *link, open_directory);
  if (results && *results == 0) return kTossDone;
  const std::string results_line =
      results ? "League results written again for " + FtnAddressText(*link) + ": " +
                    std::to_string(*results)
              : "League results cannot be written again for " + FtnAddressText(*link) + " " +
                    ErrorText(results.number());
  (void)game.Append(kLogFileName, results_line + "\r\n");
  out << results_line << "\n";
  return results ? kTossDone : kTossNoInbound;
}

}  // namespace marvolen
