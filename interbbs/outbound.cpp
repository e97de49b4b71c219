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
      route.push_back(*settings.hub);
    }
    return route;
  }
  for (const InterBbsLink& link : settings.links) {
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
  if (Status removed = box.Remove(temporary); !removed && removed.number() != kFileNotFound) {
    return removed;
  }
  Result<std::unique_ptr<RandomFile>> file = box.Open(temporary, OpenMode::kCreate);
  if (!file) return file.status();
  Status written = (*file)->WriteAt(0, encoding.bytes);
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
  return box.SyncDirectory();
}

Status SendPacket(const InterBbsSettings& settings, Packet packet,
                  const std::optional<FtnAddress>& arrived_from,
                  const OpenDirectory& open_directory) {
  const std::vector<FtnAddress> route = RouteOf(settings, packet.dest, arrived_from, packet.origin);
  if (route.empty() || !settings.address) {
    return Error{kPathNotFound, "league packet " + PacketFileName(packet) + ": no link to send it"};
  }
  Status first = Status::Ok();
  for (const FtnAddress& link : route) {
    const InterBbsLink* secret = settings.FindLink(link);
    packet.from = *settings.address;
    packet.to = link;
    std::unique_ptr<FileSystem> box = open_directory(LinkBoxDirectory(settings, link));
    Status written = WritePacketToBox(*box, packet, secret->secret);
    if (!written && first) first = written;
  }
  return first;
}

}  // namespace marvolen
