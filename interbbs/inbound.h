#pragma once
// Checking the league packets binkd brought: every *.mvp file of the inbound is read and
// verified; a refused one is moved aside to bad/ with a log line and never applied. Applying the
// packets taken is still to come (docs/interbbs.md): for now they wait in the inbound.
#include <string>
#include <vector>

#include "common/extension_settings.h"
#include "platform/files.h"

namespace marvolen {

inline constexpr const char* kBadPacketFolder = "bad";

struct InboundCheck {
  int taken = 0;       // read whole and signed by a link: left in the inbound
  int refused = 0;     // moved to bad/
  bool listed = true;  // false: the inbound itself could not be read
  // For MARVOLEN.LOG, printable: one per refused packet and one summary; a file name from the
  // inbound is shown cut and without control characters.
  std::vector<std::string> log_lines;
};

// Checks the inbound (`inbound` is rooted at the inbound directory), in name order. Files that
// are not *.mvp (the board's mail, binkd's partial files) are left alone. A packet is read only
// up to the size a packet may have. A packet that cannot be moved to bad/ stays where it is and
// is logged again by the next check.
InboundCheck CheckInbound(FileSystem& inbound, const InterBbsSettings& settings);

}  // namespace marvolen
