#include "interbbs/inbound.h"

#include <algorithm>

#include "common/error_numbers.h"
#include "common/fields.h"
#include "interbbs/packet.h"

namespace marvolen {
namespace {

constexpr std::size_t kShownNameLength = 60;

// The bytes of a packet file, or the refusal it earns before it is read whole.
struct PacketFile {
  PacketRefusal refusal = PacketRefusal::kNone;
  std::string bytes;
  Status status;  // a file error (other than one that makes it no packet)
};

PacketFile ReadPacketFile(FileSystem& inbound, const std::string& name) {
  Result<std::unique_ptr<RandomFile>> file = inbound.Open(name, OpenMode::kRead);
  // A file this user may not read (or one made a link or a FIFO since it was looked at, refused
  // unopened or unread): left where it is, with its log line; a permission binkd set wrongly is
  // the sysop's to mend, not a bad packet.
  if (!file) return {PacketRefusal::kNone, "", file.status()};
  Result<int64_t> size = (*file)->Size();
  if (!size) return {PacketRefusal::kNone, "", size.status()};
  if (*size > static_cast<int64_t>(kMaxPacketSize)) {
    return {PacketRefusal::kTooLong, "", Status::Ok()};
  }
  Result<std::string> bytes = (*file)->ReadAt(0, static_cast<std::size_t>(*size));
  if (!bytes) return {PacketRefusal::kNone, "", bytes.status()};
  return {PacketRefusal::kNone, std::move(*bytes), Status::Ok()};
}

}  // namespace

std::string ShownPacketName(const std::string& name) {
  return PrintableText(name.substr(0, std::min(name.size(), kShownNameLength)));
}

// Moves `name` into bad/, under its own name or, when that is taken, with .1 to .9 added.
Status MovePacketToBad(FileSystem& inbound, const std::string& name) {
  if (Status made = inbound.MakeDirectory(kBadPacketFolder); !made) return made;
  const std::string target = std::string(kBadPacketFolder) + "/" + name;
  Status moved = inbound.RenameNoReplace(name, target);
  for (int n = 1; n <= 9 && moved.number() == kFileAlreadyExists; ++n) {
    moved = inbound.RenameNoReplace(name, target + "." + std::to_string(n));
  }
  if (moved) moved = inbound.SyncDirectory();
  return moved;
}

InboundCheck CheckInbound(FileSystem& inbound, const InterBbsSettings& settings,
                          const std::function<void(const std::string&)>& log) {
  InboundCheck check;
  Result<std::vector<std::string>> listed = inbound.ListNames();
  if (!listed) {
    check.listed = false;
    log("League inbound cannot be read (error " + std::to_string(listed.number()) +
        "), no packet checked");
    return check;
  }
  std::vector<std::string> names = *listed;
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    if (!IsPacketFileName(name)) continue;
    const FileKind kind = inbound.KindOf(name);
    if (kind == FileKind::kMissing) continue;  // taken away since the listing
    if (kind != FileKind::kPlain) {
      // Never opened: a FIFO would hold the toss (and the folder's lock) for ever, a link could
      // point anywhere. Set aside once, so it is not named again at every toss.
      ++check.refused;
      log("League packet " + ShownPacketName(name) + " refused: " + FileKindText(kind) +
          ", not a plain file, moved to bad/");
      if (const Status moved = MovePacketToBad(inbound, name); !moved) {
        log("League packet " + ShownPacketName(name) + " cannot be moved to bad/ (error " +
            std::to_string(moved.number()) + "), left in the inbound");
      }
      continue;
    }
    const PacketFile file = ReadPacketFile(inbound, name);
    if (!file.status) {
      log("League packet " + ShownPacketName(name) + " cannot be read (error " +
          std::to_string(file.status.number()) + "), left in the inbound");
      continue;
    }
    PacketReading reading;
    if (file.refusal != PacketRefusal::kNone) {
      reading.refusal = file.refusal;
    } else {
      reading = ReadPacket(file.bytes, settings);
    }
    const PacketRefusal refusal = reading.refusal;
    if (refusal == PacketRefusal::kNone) {
      ++check.taken;
      check.packets.push_back(TakenPacket{name, std::move(reading.packet)});
      continue;
    }
    ++check.refused;
    log("League packet " + ShownPacketName(name) +
        " refused: " + std::string(PacketRefusalText(refusal)) + ", moved to bad/");
    if (const Status moved = MovePacketToBad(inbound, name); !moved) {
      log("League packet " + ShownPacketName(name) + " cannot be moved to bad/ (error " +
          std::to_string(moved.number()) + "), left in the inbound");
    }
  }
  return check;
}

}  // namespace marvolen
