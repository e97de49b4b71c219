// RealDoor's start: configuration entries, settings, the drop file, the caller's line.
#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "common/error_numbers.h"
#include "platform/doorkit/charset_choice.h"
#include "platform/doorkit/charset_probe.h"
#include "platform/doorkit/drop_file_search.h"
#include "platform/doorkit/real_door.h"

namespace marvolen {
namespace {

constexpr int kNameTries = 3;

}  // namespace

Result<DropFileData> RealDoor::ReadCallerData(const DoorConfig& door_config) {
  std::string path = options_.drop_file;
  if (path.empty()) {
    std::string setting = door_config.LibSetting1;
    TrimText(setting);
    if (!setting.empty() && UpperCased(setting) != "DEFAULT") path = setting;
  }
  if (path.empty()) {
    // BBSDEV.DRP is named by the BBS in the environment of the door.
    const char* named = std::getenv("BBSDEV_DRP");
    if (named != nullptr && *named != '\0') path = named;
  }
  Result<DropFileText> file = path.empty() ? ReadDefaultDropFile() : ReadDropFileText(path);
  if (!file) return file.status();
  return ParseDropFile(file->path, file->text);
}

Status RealDoor::OpenLine(const DropFileData* drop) {
  Result<std::unique_ptr<CallerLine>> line = Error{};
  if (options_.socket_fd >= 0) {
    line = CallerLine::OpenInherited(options_.socket_fd);
  } else if (options_.connect_port > 0) {
    line = CallerLine::ConnectBack(options_.connect_port);
  } else if (drop != nullptr && drop->socket_named && CallerLine::IsSocket(drop->handle)) {
    // Only a handle the drop file calls a socket and fstat confirms: Talisman writes a socket
    // it does not want used with comm type 0, ENiGMA½ comm type 2 with handle -1.
    line = CallerLine::OpenInherited(drop->handle);
  } else {
    line = CallerLine::OpenStdio();
  }
  if (!line) return line.status();
  line_ = std::move(line).value();
  state.BbsKeepsLine = !options_.local && !line_->is_socket() ? 1 : 0;
  return Status::Ok();
}

CharsetChoice RealDoor::ChooseLineCharset(const DropFileData* drop) const {
  // -L never goes with -s or -p: a local call's line is this terminal.
  Charset setting = options_.charset ? *options_.charset : settings_.charset;
  return ChooseCharset(setting, drop != nullptr ? drop->charset : "", options_.local,
                       options_.local ? ReadConsoleLocale() : ConsoleLocale{});
}

class RealDoor::LineForProbe final : public ProbeLine {
 public:
  explicit LineForProbe(RealDoor& door) : door_(door) {}
  // The question goes out when the probe waits for its answer; the erasing of its trace goes
  // with the first screen.
  void Write(std::string_view bytes) override { door_.writer_.Raw(bytes); }
  bool Read(double seconds, std::string& bytes) override {
    door_.Flush();
    return door_.line_->Read(seconds, bytes) != CallerLine::Wait::kHangUp;
  }
  double Now() override { return door_.Now(); }

 private:
  RealDoor& door_;
};

Status RealDoor::AskLocalName() {
  for (int attempt = 0; attempt < kNameTries; ++attempt) {
    state.InputMode = 0;
    ShowPrompt(kWhite, "Your first and last name? ");
    ReadLine(40);
    std::string name = state.Reply;
    TrimText(name);
    std::size_t start = name.find_first_not_of(' ');
    if (start == std::string::npos) continue;
    name = name.substr(start);
    std::size_t space = name.find(' ');
    state.CallerFirstName = name.substr(0, space);
    state.CallerLastName =
        space == std::string::npos ? "" : name.substr(name.find_first_not_of(' ', space));
    return Status::Ok();
  }
  return Error{kDeviceIoError, "no caller name given on the local console"};
}

Status RealDoor::DoorInit(ConfigReader& config, DoorConfig& door_config) {
  Status entries = ReadLibraryEntries(config, door_config);
  if (!entries) return entries;
  state.BbsName = door_config.BbsName;
  state.SysopFirstName = door_config.SysopFirstName;
  state.SysopLastName = door_config.SysopLastName;
  settings_ = ParseLibrarySettings(door_config.LibSetting5);
  state.LibraryNotes = settings_.notes;

  std::optional<DropFileData> drop;
  if (!options_.local) {
    Result<DropFileData> read = ReadCallerData(door_config);
    if (!read) return read.status();
    drop = std::move(read).value();
    for (const std::string& note : drop->notes) state.LibraryNotes.push_back(note);
  }
  const DropFileData* data = drop ? &*drop : nullptr;
  Status opened = OpenLine(data);
  if (!opened) return opened;

  int minutes = settings_.max_minutes;
  if (data != nullptr && data->logoff_time) {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    int64_t seconds =
        *data->logoff_time - std::chrono::duration_cast<std::chrono::seconds>(now).count();
    minutes = static_cast<int>(std::clamp<int64_t>(seconds / 60, 1, settings_.max_minutes));
  } else if (data != nullptr && data->minutes_left >= 0) {
    minutes = std::clamp(data->minutes_left, 1, settings_.max_minutes);
  }
  timer_ = CallTimer(Now(), minutes, settings_.idle_minutes, options_.minute_seconds);
  const char* term = std::getenv("TERM");
  bool dumb_console = options_.local && term != nullptr && std::string(term) == "dumb";
  state.ColorMode = data != nullptr ? (data->ansi ? 1 : 0) : (dumb_console ? 0 : 1);
  // The question to the terminal goes out through the one writer, before any text.
  const OutputWriter::Encoding encoding = options_.classic_encoding
                                              ? OutputWriter::Encoding::kClassic
                                              : OutputWriter::Encoding::kCareful;
  writer_ = OutputWriter(state.ColorMode == 1, false, encoding);
  LineForProbe probe_line(*this);
  Charset setting = options_.charset ? *options_.charset : settings_.charset;
  CharsetDecision charset = DecideCharset(ChooseLineCharset(data), setting == Charset::kDetect,
                                          state.ColorMode == 1, probe_line);
  if (charset.note) state.LibraryNotes.push_back(*charset.note);
  input_ = KeyInput(charset.utf8);
  std::string erase = writer_.Take();
  writer_ = OutputWriter(state.ColorMode == 1, charset.utf8, encoding);
  if (!erase.empty()) writer_.Raw(erase);
  // The classic encoding draws every screen in full, as it always did.
  writer_.set_redraw_changes(!options_.classic_encoding);
  // The writer leaves out blanks only where it is sure the screen has not scrolled.
  if (data != nullptr && data->screen_rows > 0) writer_.set_rows(data->screen_rows);
  if (!charset.type_ahead.empty()) TakeBytes(charset.type_ahead);
  state.MinutesLeft = minutes;
  state.NodeNumber = data != nullptr ? data->node : 0;
  state.LogPrefix = "Node " + std::to_string(state.NodeNumber);
  state.LibraryActive = 1;
  if (data != nullptr) {
    state.CallerFirstName = data->first_name;
    state.CallerLastName = data->last_name;
  } else {
    Status named = AskLocalName();
    if (!named) return named;
  }
  return Status::Ok();
}

}  // namespace marvolen
