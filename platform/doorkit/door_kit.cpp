// The door's command line and the making of the real door library.
#include "platform/doorkit/door_kit.h"

#include <string_view>

#include "common/error_numbers.h"
#include "platform/doorkit/real_door.h"

namespace marvolen {
namespace {

Error Usage(const std::string& detail) { return Error{kBadFileName, detail}; }

// A whole number from `low` to `high`, or nothing.
std::optional<int> NumberArgument(std::string_view text, int low, int high) {
  // Nine digits at most keep the sum within a 32-bit long, so the loop cannot overflow before the
  // range is checked. Signs and blanks are refused, and so is a ten-digit text with leading zeros
  // such as 0000000300.
  if (text.empty() || text.size() > 9) return std::nullopt;
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < low || value > high) return std::nullopt;
  return static_cast<int>(value);
}

}  // namespace

// Reads the arguments from left to right and returns at the first bad one. A repeated option such
// as -d or -C keeps its last value. --help and --version just set their flags, so a bad argument
// after them still gives an error.
Result<DoorKitOptions> ParseDoorCommandLine(int argc, const char* const* argv) {
  DoorKitOptions options;
  bool socket_given = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // Takes the next argument and moves the loop's own index past it, so it must run once per
    // option. A value is not checked for looking like an option: in "-d -L" the file name is "-L"
    // and local stays false.
    auto value = [&](std::string_view flag) -> Result<std::string> {
      if (i + 1 >= argc) return Usage(std::string(flag) + " needs a value");
      return std::string(argv[++i]);
    };
    if (arg == "--help" || arg == "-h") {
      options.show_help = true;
    } else if (arg == "--version") {
      options.show_version = true;
    } else if (arg == "--test-minute") {
      Result<std::string> text = value(arg);
      if (!text) return text.status();
      std::optional<int> seconds = NumberArgument(*text, 1, 60);
      if (!seconds) return Usage("bad --test-minute value: " + *text);
      options.minute_seconds = *seconds;
    } else if (arg == "--test-pause") {
      Result<std::string> text = value(arg);
      if (!text) return text.status();
      std::optional<int> milliseconds = NumberArgument(*text, 1, 1000);
      if (!milliseconds) return Usage("bad --test-pause value: " + *text);
      // Dividing by 1000.0 keeps the fraction: 250 gives 0.25, where integer division would give
      // 0.
      options.pause_second = *milliseconds / 1000.0;
    } else if (arg == "--test-line-speed") {
      Result<std::string> text = value(arg);
      if (!text) return text.status();
      std::optional<int> bits = NumberArgument(*text, 300, 100000000);
      if (!bits) return Usage("bad --test-line-speed value: " + *text);
      options.line_bits_per_second = *bits;
    } else if (arg == "--classic-encoding") {
      options.classic_encoding = true;
    } else if (arg == "-L") {
      options.local = true;
    } else if (arg == "-d" || arg == "-c") {
      Result<std::string> path = value(arg);
      if (!path) return path.status();
      // An empty drop_file stands for no -d at all, so an empty value has to be an error.
      if (path->empty()) return Usage(std::string(arg) + " needs a file name");
      (arg == "-d" ? options.drop_file : options.config_path) = std::move(path).value();
    } else if (arg == "-C") {
      Result<std::string> word = value(arg);
      if (!word) return word.status();
      std::optional<Charset> charset = ParseCharset(*word);
      // kAuto is refused even if ParseCharset knows a word for it; leaving -C out is the way to
      // keep the configuration's choice.
      if (!charset || *charset == Charset::kAuto) {
        return Usage("bad -C value: " + *word + " (CP437, UTF8 or DETECT)");
      }
      options.charset = charset;
    } else if (arg == "-s" || arg == "-p") {
      // One flag serves both options, so "-s 5 -p 2323" and "-s 5 -s 6" are refused alike.
      if (socket_given) return Usage("give either -s FD or -p PORT, once");
      socket_given = true;
      Result<std::string> text = value(arg);
      if (!text) return text.status();
      // Descriptor 0 is a valid value, while port 0 is refused because connect_port uses 0 for not
      // given.
      std::optional<int> number =
          arg == "-s" ? NumberArgument(*text, 0, 65535) : NumberArgument(*text, 1, 65535);
      if (!number) return Usage("bad " + std::string(arg) + " value: " + *text);
      (arg == "-s" ? options.socket_fd : options.connect_port) = *number;
    } else {
      return Usage("unknown argument: " + std::string(arg));
    }
  }
  // Tested after the loop so that "-L -s 5" and "-s 5 -L" fail alike.
  if (options.local && socket_given) return Usage("-L (local) goes with neither -s nor -p");
  return options;
}

std::string DoorUsage() {
  return "usage: marvo34 [-d DROPFILE] [-s FD | -p PORT] [-L] [-c CONFIG] [-C CHARSET]\n"
         "               [--help] [--version]\n"
         "  -d DROPFILE  the BBS's drop file (DOOR32.SYS, DOOR.SYS, DORINFOx.DEF, CHAIN.TXT,\n"
         "               BBSDEV.DRP); default: LibSetting1 of the configuration, else the first\n"
         "               one found in the current directory\n"
         "  -s FD        the caller's telnet socket, inherited as descriptor FD\n"
         "  -p PORT      connect to the BBS on 127.0.0.1:PORT for the caller's line\n"
         "  -L           local call on this terminal; asks the caller's name\n"
         "  -c CONFIG    the configuration file (default MARVOLEN.CFG)\n"
         "  -C CHARSET   CP437, UTF8 or DETECT (ask the terminal) for this entry, over the\n"
         "               configuration's CHARSET=\n";
}

std::unique_ptr<DoorLibrary> MakeDoorKit(const DoorKitOptions& options, SessionState& state,
                                         Clock& clock, std::ostream& console) {
  return std::make_unique<RealDoor>(options, state, clock, console);
}

}  // namespace marvolen
