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

Result<int> WriteLeagueResultsFor(FileSystem& game, const InterBbsSettings& league,
                                  const FtnAddress& link, const OpenDirectory& open_directory) {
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

namespace {

// This board's ask of its hub for the league's results (no game, no seq; never kept: asked again
// by running --resend again).
Status AskForResults(const InterBbsSettings& league, const FtnAddress& hub,
                     const OpenDirectory& open_directory) {
  Packet wanted;
  wanted.league = league.league;
  wanted.origin = *league.address;
  wanted.dest = hub;
  wanted.from = *league.address;
  wanted.to = hub;
  wanted.op = PacketOp::kResultsWanted;
  std::unique_ptr<FileSystem> box = open_directory(LinkBoxDirectory(league, hub));
  return WritePacketToBox(*box, wanted, league.FindLink(hub)->secret);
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
  const auto say = [&](const std::string& line) {
    (void)game.Append(kLogFileName, line + "\r\n");
    out << line << "\n";
  };
  const std::string address = FtnAddressText(*link);
  // A board that has sent nothing yet (one just joining the league) has no copies: none to write.
  Result<int> written = 0;
  if (game.Exists(kSentFolder)) {
    written = Error{kPathNotFound, kSentFolder};
    const std::string path = game.CanonicalPath(kSentFolder);
    if (!path.empty()) {
      std::unique_ptr<FileSystem> sent = open_directory(path);
      written = ResendThrough(*sent, league, *link, open_directory);
    }
  }
  say(written ? "League packets written again for " + address + ": " + std::to_string(*written)
              : "League packets cannot be written again for " + address + " " +
                    ErrorText(written.number()));
  if (!written) return kTossNoInbound;
  // The league's results too, for a board that joins later: said only when there are some.
  const Result<int> results = WriteLeagueResultsFor(game, league, *link, open_directory);
  if (!results || *results > 0) {
    say(results ? "League results written again for " + address + ": " + std::to_string(*results)
                : "League results cannot be written again for " + address + " " +
                      ErrorText(results.number()));
  }
  // This board joining later asks its hub for the results of the whole league, which the hub's
  // toss writes into this board's box.
  Status asked = Status{};
  if (league.hub && *league.hub == *link) {
    asked = AskForResults(league, *link, open_directory);
    say(asked ? "League results asked of " + address
              : "League results cannot be asked of " + address + " " + ErrorText(asked.number()));
  }
  return results && asked ? kTossDone : kTossNoInbound;
}

}  // namespace marvolen
