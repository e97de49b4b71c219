#pragma once
// "P": the caller pages the sysop for a live game. The door plays the sysop: after a random wait
// of N dots (N from 1 to 30, the caller may cancel with K) it either gives up silently (N above
// 25) or types chat line N under a chat banner and starts the live game against the computer.
// With [computer] answer_pages = always, every page is answered.
#include <cstddef>

#include "session/door_context.h"

namespace marvolen {

// The longest wait, in dots of one second each; a draw above it is never answered.
inline constexpr int kPageDots = 25;
inline constexpr int kPageDraws = 30;

Next PageSysopCommand(DoorContext& context);

// The draw of a page: 1 + the whole part of 30 x a uniform number in [0, 1), kept to 1-30.
int DrawPage(RandomSource& random);
// The draw when every page is answered ([computer] answer_pages = always): 1 + the whole part of
// L x a uniform number in [0, 1), kept to 1-L, where L is the number of chat lines, at most 25.
// So every page waits the dots of an answered page and types one of the configured chat lines.
int DrawAnsweredPage(RandomSource& random, std::size_t chat_lines);

}  // namespace marvolen
