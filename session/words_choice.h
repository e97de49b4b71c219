#pragma once
// The callers who have turned on the board in words ([access] words), kept for their next calls
// in MARVOLEN.ACC in the game folder: one stored caller name a line, CR LF, in the order they
// turned it on. The file is replaced whole (durable, readers see the old or the new one) under
// the index lock, so two nodes changing it at once both keep their caller's choice.
//
// It is read as the door's other text files are: whatever bytes it holds only ever leave a
// caller's choice off. A line that cannot be a stored name (longer than a name field, holding a
// control byte, blank) names nobody; a last line without its line end was cut off and names
// nobody; a name kept twice counts once.
#include <string>
#include <string_view>
#include <vector>

#include "session/door_context.h"

namespace marvolen {

// The names MARVOLEN.ACC's text holds, by the rules above, each once, in their order.
std::vector<std::string> ParseWordsCallers(std::string_view text);
// The file's text for `names`.
std::string FormatWordsCallers(const std::vector<std::string>& names);

// Whether the caller (context.StoredCallerName()) has the board in words kept. False without
// [access] words, without the file, or when it cannot be read.
bool CallerKeepsWords(DoorContext& context);
// Keeps `on` as the caller's choice for his next calls. A write that fails is logged and leaves
// the file as it was; the choice still holds for this call.
void KeepWordsChoice(DoorContext& context, bool on);

}  // namespace marvolen
