#pragma once
// Sending league packets: which links a packet goes through, and writing it into a link's binkd
// filebox (obox) so that binkd sees the whole packet or nothing.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/extension_settings.h"
#include "common/result.h"
#include "interbbs/packet.h"
#include "platform/files.h"

namespace marvolen {

// The links a packet for `dest` leaves this board through: the link to that board if there is
// one, else the hub; for every board (no dest), every link but `arrived_from` (the link a packet
// being passed on came in through) and the operation's origin. Empty: no way to that board.
std::vector<FtnAddress> RouteOf(const InterBbsSettings& settings,
                                const std::optional<FtnAddress>& dest,
                                const std::optional<FtnAddress>& arrived_from,
                                const FtnAddress& origin);

// The filebox of a link: the outbound directory and the link's address as zone.net.node
// ("/var/spool/ftn/marvolen/out/21.1.100"), as the binkd node line names it.
std::string LinkBoxDirectory(const InterBbsSettings& settings, const FtnAddress& link);

// Writes the packet, signed with the link's secret, into the filebox `box` (a file system rooted
// at the link's box directory), under PacketFileName: first as a dot-file (binkd sends no name
// beginning with a dot), synced, then renamed to its name in one step and the box synced.
// A leftover dot-file of a writer killed before its rename is written over. The same packet
// already waiting in the box is success (writing it again after a crash is harmless); another
// packet under its name is 58, and it stays. A packet the encoder refuses is 64 and nothing is
// written. A missing box is the file system's error (76 or 53).
Status WritePacketToBox(FileSystem& box, const Packet& packet, std::string_view secret);

// Gives a file system rooted at a directory (a link's filebox).
using OpenDirectory = std::function<std::unique_ptr<FileSystem>(const std::string&)>;

// Sends `packet` on: one copy into the filebox of every link RouteOf gives for it (`arrived_from`
// is the link a packet being passed on came in through), each with `from` this board, `to` that
// link, and signed with that link's secret. Every copy is written even when one fails; the first
// failure is returned. No route at all (no link to the board, no hub) is 76. Sending the same
// packet again writes the same bytes, which a box still holding them takes as success.
// `on_link`, when given, is told of every link's copy as it is written or fails.
using LinkWritten = std::function<void(const FtnAddress& link, const Status& written)>;
Status SendPacket(const InterBbsSettings& settings, Packet packet,
                  const std::optional<FtnAddress>& arrived_from,
                  const OpenDirectory& open_directory, const LinkWritten& on_link = nullptr);

// Where a board keeps a copy of every packet it sends, in its game folder, until the packet's game
// is no more on the board: for mvkill --resend, when a link lost packets for good.
inline constexpr const char* kSentFolder = "interbbs/sent";

// Keeps `packet` (its from and to are set here: this board, and the first link of its route) in
// `sent`, a file system rooted at the sent folder, under its file name. Writing the same copy
// again is harmless. What killed writers left in the folder is removed first.
Status KeepSentCopy(FileSystem& sent, const InterBbsSettings& settings, Packet packet);

// The game folder's sent folder, made when missing (interbbs/, then interbbs/sent/), opened with
// `open_directory`; null when it cannot be made.
std::unique_ptr<FileSystem> OpenSentFolder(FileSystem& game, const OpenDirectory& open_directory);

// Writes again into `link`'s filebox every kept copy in `sent` whose route goes through `link`,
// signed for that link; returns how many, or the first error. A board that has them already drops
// them as duplicates.
Result<int> ResendThrough(FileSystem& sent, const InterBbsSettings& settings,
                          const FtnAddress& link, const OpenDirectory& open_directory);

}  // namespace marvolen
