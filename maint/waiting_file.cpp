/*
 * Carries two sets of packet names from one toss to the next, one name to a line behind the word
 * for its set. The sets as read come back as `before`, so an unchanged file is not written again.
 */
#include "maint/waiting_file.h"

#include <algorithm>
#include <string_view>

#include "common/file_names.h"

namespace marvolen {
namespace {

bool HasControl(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    // Where char is signed, a byte such as 0xE9 would be negative and pass for a control without
    // this cast.
    const auto u = static_cast<unsigned char>(c);
    return u < 32 || u == 127;
  });
}

void LeaveOutControls(std::set<std::string>& names) {
  std::erase_if(names, [](const std::string& name) { return HasControl(name); });
}

}  // namespace

WaitingNames ReadWaitingFile(FileSystem& game) {
  WaitingNames names;
  Result<std::string> text = game.ReadFile(kLeagueWaitingFileName);
  if (!text) return names;
  std::size_t pos = 0;
  while (pos < text->size()) {
    std::size_t end = text->find("\r\n", pos);
    // A last line without its line end still counts; `pos` then passes the size and the loop ends.
    if (end == std::string::npos) end = text->size();
    const std::string line = text->substr(pos, end - pos);
    if (line.starts_with("waiting ")) names.waiting.insert(line.substr(8));
    if (line.starts_with("passed ")) names.passed.insert(line.substr(7));
    pos = end + 2;
  }
  return names;
}

void WriteWaitingFile(FileSystem& game, const WaitingNames& before, WaitingNames now) {
  // A name holding a line end would be read back as two lines. Cleaning comes before the
  // comparison, so such a name does not force a rewrite.
  LeaveOutControls(now.waiting);
  LeaveOutControls(now.passed);
  if (now.waiting == before.waiting && now.passed == before.passed) return;
  if (now.waiting.empty() && now.passed.empty()) {
    (void)game.Remove(kLeagueWaitingFileName);
    return;
  }
  std::string text;
  for (const std::string& name : now.waiting) text += "waiting " + name + "\r\n";
  for (const std::string& name : now.passed) text += "passed " + name + "\r\n";
  (void)game.ReplaceFile(kLeagueWaitingFileName, text);
}

}  // namespace marvolen
