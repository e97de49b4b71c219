// Placeholder until the real door library lands: every call fails to start.
#include "platform/doorkit/door_kit.h"

namespace marvolen {

Result<DoorKitOptions> ParseDoorCommandLine(int, const char* const*) { return DoorKitOptions{}; }
std::string DoorUsage() { return "usage: marvo34 [-d DROPFILE] [-s FD | -p PORT] [-L] [-c CONFIG]\n"; }
std::unique_ptr<DoorLibrary> MakeDoorKit(const DoorKitOptions&, SessionState&, Clock&,
                                         std::ostream&) {
  return nullptr;
}

}  // namespace marvolen
