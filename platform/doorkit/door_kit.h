#pragma once
// The real door library: caller data from a drop file, the caller's line over standard I/O, an
// inherited telnet socket, a socket connected back to the BBS, or the local console.
#include <cstddef>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "common/file_names.h"
#include "common/result.h"
#include "doorlib/door_library.h"
#include "platform/clock.h"
#include "platform/doorkit/library_settings.h"

namespace marvolen {

// Every screen the door hands to the line must be taken within a minute of the call (its
// kScreenMinutes) plus the time its bytes need on a 300 bit/s line (kScreenLineBits, ten bits a
// byte with the start and stop bits: 30 bytes a second), whatever the transport. A caller who
// takes a screen more slowly than that has as good as hung up.
inline constexpr int kScreenMinutes = 1;
inline constexpr double kScreenLineBits = 300.0;
inline constexpr double kBitsPerByte = 10.0;

// The time a screen of `bytes` may take to leave, with a minute of `minute_seconds` and the
// bytes counted at `bits_per_second`.
inline double ScreenSeconds(std::size_t bytes, double minute_seconds, double bits_per_second) {
  return kScreenMinutes * minute_seconds +
         static_cast<double>(bytes) * kBitsPerByte / bits_per_second;
}

struct DoorKitOptions {
  std::string drop_file;                      // -d PATH; empty: LibSetting1 of the configuration
  int socket_fd = -1;                         // -s FD
  int connect_port = 0;                       // -p PORT (127.0.0.1)
  bool local = false;                         // -L
  std::string config_path = kConfigFileName;  // -c CONFIG
  std::optional<Charset> charset;  // -C CP437|UTF8|DETECT: over CHARSET= of the configuration
  bool show_help = false;          // --help
  bool show_version = false;       // --version
  // --test-minute SECONDS (1-60), for tests of the real process and left out of the usage: how
  // long a minute of the call's limits lasts (the time limit, the inactivity limit and its
  // warnings, the one minute a caller may take no output before the line counts as dropped, and
  // the minute of a screen's time).
  double minute_seconds = 60.0;
  // --test-pause MILLISECONDS (1-1000), for tests of the real process and left out of the usage:
  // how long a second of the door's pauses lasts (the page's dots, the live game's typing).
  double pause_second = 1.0;
  // --test-line-speed BITS (300-100000000), for tests of the real process and left out of the
  // usage: the line speed at which a screen's bytes are given their time (ScreenSeconds).
  double line_bits_per_second = kScreenLineBits;
  // --classic-encoding, for tests and benchmarks and left out of the usage: the caller's bytes
  // as the door sent them before its careful encoding (OutputWriter::Encoding::kClassic).
  bool classic_encoding = false;
};

// A caller who takes no output for this long (in the call's minutes) has dropped the line,
// however small the screen the door waits to send.
inline constexpr int kOutputStallMinutes = 1;

// Parses the door's command line:
// marvo34 [-d DROPFILE] [-s FD | -p PORT] [-L] [-c CONFIG] [-C CP437|UTF8|DETECT].
Result<DoorKitOptions> ParseDoorCommandLine(int argc, const char* const* argv);
std::string DoorUsage();

// The library for one call. `console` is the local console (standard error).
std::unique_ptr<DoorLibrary> MakeDoorKit(const DoorKitOptions& options, SessionState& state,
                                         Clock& clock, std::ostream& console);

}  // namespace marvolen
