#pragma once
// Checking the league packets binkd brought: every *.mvp file of the inbound is read and
// verified; a refused one is moved aside to bad/ with a log line and never applied. The packets
// taken are applied by mvkill --toss (maint/toss.h).
#include <functional>
#include <string>
#include <vector>

#include "common/extension_settings.h"
#include "interbbs/packet.h"
#include "platform/files.h"

namespace marvolen {

inline constexpr const char* kBadPacketFolder = "bad";

struct TakenPacket {
  std::string name;  // its file name in the inbound
  Packet packet;
};

struct InboundCheck {
  int taken = 0;                     // read whole and signed by a link: left in the inbound
  std::vector<TakenPacket> packets;  // those, in name order
  int refused = 0;                   // moved to bad/
  bool listed = true;                // false: the inbound itself could not be read
};

// Checks the inbound (`inbound` is rooted at the inbound directory), in name order. Files that
// are not *.mvp (the board's mail, binkd's partial files) are left alone. A *.mvp that is no
// plain file (a FIFO, a directory, a link, a device) is moved to bad/ without being opened. A
// packet is read only up to the size a packet may have. Each refused packet's line goes to `log`
// (for MARVOLEN.LOG, printable: a file name from the inbound is shown cut and without control
// characters) before the packet is moved, so a kill at any moment leaves the packet in the inbound
// or its line in the log; one that cannot be moved to bad/ gets a second line, stays where it is
// and is logged again by the next check. An inbound that cannot be listed is one line.
InboundCheck CheckInbound(FileSystem& inbound, const InterBbsSettings& settings,
                          const std::function<void(const std::string&)>& log);

// A packet's file name as the log shows it: cut to 60 characters, control characters replaced.
std::string ShownPacketName(const std::string& name);
// Moves the packet file `name` into bad/, under its own name or, when that is taken, with .1 to
// .9 added; the inbound is synced. Its log line is written first.
Status MovePacketToBad(FileSystem& inbound, const std::string& name);

}  // namespace marvolen
