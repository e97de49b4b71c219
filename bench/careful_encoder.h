#pragma once
// An independent careful encoder, for the byte figures: it draws a stream of door output into
// cells of its own (an 80-column screen that grows downward and never scrolls, so every line a
// stream shows is kept) and counts the bytes a careful encoder needs for the same cells, row by
// row: a clear, then each row's characters up to its last visible cell, runs of blanks over
// blank cells as a cursor move where that is shorter, the shortest SGR for each change of
// attribute, "\r\n" between rows, and the cursor put back where the stream left it.
// It shares no code with the door's writer.
#include <cstddef>
#include <string_view>

#include "bench/screen_model.h"

namespace marvolen::bench {

// `start`: the attribute in force before the stream (`start_known` false: nobody knows it).
std::size_t CarefulBytes(std::string_view bytes, Attribute start, bool start_known);

}  // namespace marvolen::bench
