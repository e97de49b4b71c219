/*
 * Turns packets into signed files waiting in the fileboxes of this board's links. SendPacket asks
 * RouteOf for the links, stamps a copy for each and hands it to WritePacketToBox, which encodes,
 * writes, syncs and renames it. KeepSentCopy stores a copy under the same file name; ResendThrough
 * later parses those copies, works out each route again from the settings it is given and signs
 * anew for one link. Nothing is remembered between calls: PacketFileName ties the steps together,
 * giving the same packet the same name each time.
 */
#include "interbbs/outbound.h"

#include <algorithm>

#include "common/error_numbers.h"

namespace marvolen {

std::vector<FtnAddress> RouteOf(const InterBbsSettings& settings,
                                const std::optional<FtnAddress>& dest,
                                const std::optional<FtnAddress>& arrived_from,
                                const FtnAddress& origin) {
  std::vector<FtnAddress> route;
  if (dest) {
    if (settings.FindLink(*dest) != nullptr) {
      route.push_back(*dest);
    } else if (settings.hub && settings.FindLink(*settings.hub) != nullptr &&
               *settings.hub != arrived_from) {
      // A packet that came in from the hub is not sent back there. For one made here arrived_from
      // is empty, which equals no address, so it does go to the hub.
      route.push_back(*settings.hub);
    }
    return route;
  }
  for (const InterBbsLink& link : settings.links) {
    // With links 101, 102 and 103 of one net, an operation of 101 that came in from 101 goes on to
    // 102 and 103.
    if (link.address != arrived_from && link.address != origin) route.push_back(link.address);
  }
  return route;
}

std::string LinkBoxDirectory(const InterBbsSettings& settings, const FtnAddress& link) {
  return settings.outbound + "/" + std::to_string(link.zone) + "." + std::to_string(link.net) +
         "." + std::to_string(link.node);
}

Status WritePacketToBox(FileSystem& box, const Packet& packet, std::string_view secret) {
  const PacketEncoding encoding = EncodePacket(packet, secret);
  if (encoding.refusal != PacketRefusal::kNone) {
    return Error{kBadFileName,
                 "league packet not written: " + std::string(PacketRefusalText(encoding.refusal))};
  }
  const std::string name = PacketFileName(packet);
  const std::string temporary = "." + name + ".tmp";
  // Usually there is no leftover, so kFileNotFound is not a failure here.
  if (Status removed = box.Remove(temporary); !removed && removed.number() != kFileNotFound) {
    return removed;
  }
  Result<std::unique_ptr<RandomFile>> file = box.Open(temporary, OpenMode::kCreate);
  if (!file) return file.status();
  Status written = (*file)->WriteAt(0, encoding.bytes);
  // Synced before the rename: otherwise a crash could leave the final name on a file whose bytes
  // never reached the disk.
  if (written) written = (*file)->Sync();
  file->reset();
  if (written) written = box.RenameNoReplace(temporary, name);
  if (!written && written.number() == kFileAlreadyExists) {
    // The same packet, written before a crash and not yet sent, is already on its way.
    const Result<std::string> waiting = box.ReadFile(name);
    if (waiting && *waiting == encoding.bytes) written = Status::Ok();
  }
  if (!written) {
    (void)box.Remove(temporary);
    return written;
  }
  (void)box.Remove(temporary);  // gone after a rename; left when the packet was already waiting
  // Makes the rename itself last. It runs for an already waiting packet too, as its writer may
  // have been killed between rename and sync.
  return box.SyncDirectory();
}

Status SendPacket(const InterBbsSettings& settings, Packet packet,
                  const std::optional<FtnAddress>& arrived_from,
                  const OpenDirectory& open_directory, const LinkWritten& on_link) {
  const std::vector<FtnAddress> route = RouteOf(settings, packet.dest, arrived_from, packet.origin);
  if (route.empty() || !settings.address) {
    return Error{kPathNotFound, "league packet " + PacketFileName(packet) + ": no link to send it"};
  }
  Status first = Status::Ok();
  for (const FtnAddress& link : route) {
    // Not null: RouteOf gives only addresses of configured links.
    const InterBbsLink* secret = settings.FindLink(link);
    packet.from = *settings.address;
    packet.to = link;
    std::unique_ptr<FileSystem> box = open_directory(LinkBoxDirectory(settings, link));
    Status written = WritePacketToBox(*box, packet, secret->secret);
    if (on_link) on_link(link, written);
    if (!written && first) first = written;
  }
  return first;
}

Status KeepSentCopy(FileSystem& sent, const InterBbsSettings& settings, Packet packet) {
  const std::vector<FtnAddress> route = RouteOf(settings, packet.dest, std::nullopt, packet.origin);
  if (route.empty() || !settings.address) return Error{kPathNotFound, PacketFileName(packet)};
  packet.from = *settings.address;
  // EncodePacket refuses a packet whose from and to are equal, so a real link must stand here;
  // ResendThrough sets both again.
  packet.to = route.front();
  // Only its form is read back: signed with a word of no secret at all.
  const PacketEncoding encoding = EncodePacket(packet, "sent-copy");
  if (encoding.refusal != PacketRefusal::kNone) return Error{kBadFileName, PacketFileName(packet)};
  // A kept copy is written once under its name, so no later replacement of it would remove what
  // a killed writer left: every leftover of the folder goes here.
  sent.RemoveAllLeftoverTemporaries();
  return sent.ReplaceFile(PacketFileName(packet), encoding.bytes);
}

std::unique_ptr<FileSystem> OpenSentFolder(FileSystem& game, const OpenDirectory& open_directory) {
  if (!game.MakeDirectory("interbbs") || !game.MakeDirectory(kSentFolder)) return nullptr;
  const std::string path = game.CanonicalPath(kSentFolder);
  if (path.empty()) return nullptr;
  return open_directory(path);
}

Result<int> ResendThrough(FileSystem& sent, const InterBbsSettings& settings,
                          const FtnAddress& link, const OpenDirectory& open_directory) {
  const InterBbsLink* secret = settings.FindLink(link);
  if (secret == nullptr || !settings.address) return Error{kPathNotFound, FtnAddressText(link)};
  Result<std::vector<std::string>> names = sent.ListNames();
  if (!names) return names.error();
  // Sequence numbers in the names are padded with zeros, so within one origin and game name order
  // is sequence order: 000000009 comes before 000000010.
  std::sort(names->begin(), names->end());
  std::unique_ptr<FileSystem> box = open_directory(LinkBoxDirectory(settings, link));
  int written = 0;
  for (const std::string& name : *names) {
    if (!IsPacketFileName(name)) continue;
    Result<std::string> bytes = sent.ReadFile(name);
    if (!bytes) continue;
    // ParsePacket, not ReadPacket: a kept copy bears no link's signature. Copies that cannot be
    // read or parsed are passed over and not counted.
    PacketReading reading = ParsePacket(*bytes);
    if (reading.refusal != PacketRefusal::kNone) continue;
    Packet& packet = reading.packet;
    const std::vector<FtnAddress> route =
        RouteOf(settings, packet.dest, std::nullopt, packet.origin);
    if (std::find(route.begin(), route.end(), link) == route.end()) continue;
    packet.from = *settings.address;
    packet.to = link;
    // The first failure ends the run, but copies already written stay; another run takes those
    // still waiting as success and counts them again.
    if (Status status = WritePacketToBox(*box, packet, secret->secret); !status)
      return status.error();
    ++written;
  }
  return written;
}

}  // namespace marvolen
