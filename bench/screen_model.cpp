/*
 * Turns terminal output into steps and works out the size of the cheapest stream that draws the
 * same. ParseScreen goes through the bytes once, folding colour sequences into a running attribute
 * and stamping it on each step. ReferenceBytes then finds the cheapest path through those steps,
 * with Transition and FromUnknown pricing each colour change. Only sizes are computed; no
 * reference stream is built.
 */
#include "bench/screen_model.h"

#include <algorithm>
#include <limits>
#include <set>

namespace marvolen::bench {
namespace {

constexpr char kEsc = '\x1b';

// Parameters apply from left to right, so a later one wins: "1;31" sets bold and colour 1, while
// "31;0" ends at the defaults.
void ApplySgr(std::string_view params, Attribute& attribute) {
  if (params.empty()) params = "0";
  std::size_t start = 0;
  // The `<=` lets an empty last item be read too. "1;" has size 2, so the loop runs again at 2,
  // finds an empty item, takes it as 0 and resets the bold just set.
  while (start <= params.size()) {
    std::size_t end = params.find(';', start);
    if (end == std::string_view::npos) end = params.size();
    std::string_view item = params.substr(start, end - start);
    int value = item.empty() ? 0 : std::stoi(std::string(item));
    if (value == 0) {
      attribute = Attribute{};
    } else if (value == 1) {
      attribute.bold = true;
    } else if (value == 22) {
      attribute.bold = false;
    } else if (value >= 30 && value <= 39) {
      // 39 gives 9, which is kDefaultColor, so the default colour needs no case of its own; 49
      // does the same for the background.
      attribute.fg = value - 30;
    } else if (value >= 40 && value <= 49) {
      attribute.bg = value - 40;
    }
    start = end + 1;
  }
}

// Parameters of one SGR and their bytes with "ESC [" and "m".
std::size_t SgrLength(const std::vector<int>& lengths) {
  if (lengths.empty()) return 0;
  // ESC, "[" and "m" make 3, plus a semicolon between parameters. Lengths {1, 2} give 3 + 1 + 3 =
  // 7, the size of "ESC[1;31m".
  std::size_t total = 3 + lengths.size() - 1;
  for (int length : lengths) total += static_cast<std::size_t>(length);
  return total;
}

// From a known attribute: only what changes ("22", "1", "3X", "4X"), or a reset and what the
// target needs, whichever is shorter.
std::size_t Transition(const Attribute& from, const Attribute& to) {
  if (from == to) return 0;
  std::vector<int> changes;
  if (from.bold != to.bold) changes.push_back(to.bold ? 1 : 2);
  if (from.fg != to.fg) changes.push_back(2);
  if (from.bg != to.bg) changes.push_back(2);
  std::size_t incremental = SgrLength(changes);
  std::vector<int> reset{1};
  if (to.bold) reset.push_back(1);
  if (to.fg != kDefaultColor) reset.push_back(2);
  if (to.bg != kDefaultColor) reset.push_back(2);
  std::size_t from_reset = reset.size() == 1 ? 3 : SgrLength(reset);  // "ESC[m" alone
  // From bold colour 1 to the defaults, "ESC[22;39m" takes 8 bytes and "ESC[m" takes 3, so the
  // result is 3.
  return std::min(incremental, from_reset);
}

// With nothing known about the old attribute, single changes cannot be relied on, so the price is
// that of a reset plus what the target needs: bold colour 1 costs 9, "ESC[0;1;31m".
std::size_t FromUnknown(const Attribute& to) {
  std::vector<int> reset{1};
  if (to.bold) reset.push_back(1);
  if (to.fg != kDefaultColor) reset.push_back(2);
  if (to.bg != kDefaultColor) reset.push_back(2);
  return reset.size() == 1 ? 3 : SgrLength(reset);
}

}  // namespace

ParsedScreen ParseScreen(std::string_view bytes, Attribute start, bool start_known) {
  ParsedScreen screen;
  screen.start = start;
  screen.start_known = start_known;
  Attribute attribute = start;
  bool known = start_known;
  std::size_t i = 0;
  while (i < bytes.size()) {
    char c = bytes[i];
    if (c == kEsc && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < bytes.size() &&
             ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';')) {
        ++end;
      }
      // The text ended inside a sequence. The fragment becomes no step and is not counted in
      // sgr_bytes; only the flag records it.
      if (end >= bytes.size()) {
        screen.unknown_sequence = true;
        break;
      }
      std::string_view params = bytes.substr(i + 2, end - i - 2);
      char final_byte = bytes[end];
      if (final_byte == 'm') {
        ApplySgr(params, attribute);
        known = true;
        // Colour sequences are counted but leave no step, which frees ReferenceBytes to choose its
        // own.
        screen.sgr_bytes += end + 1 - i;
      } else {
        Step step;
        step.kind = Step::kControl;
        step.bytes = std::string(bytes.substr(i, end + 1 - i));
        step.attribute = attribute;
        step.known = known;
        step.needs_background = final_byte == 'J' || final_byte == 'K';
        // Other sequences are still kept as steps, so their bytes count in the reference, but the
        // caller is told that their effect was not modelled.
        if (final_byte != 'J' && final_byte != 'K' && final_byte != 'H') {
          screen.unknown_sequence = true;
        }
        screen.steps.push_back(step);
      }
      i = end + 1;
      continue;
    }
    Step step;
    step.attribute = attribute;
    step.known = known;
    // The cast matters where char is signed: CP437 bytes from 128 up would be negative and pass
    // for controls.
    if (static_cast<unsigned char>(c) < 32 || c == kEsc) {
      step.kind = Step::kControl;
      step.bytes = std::string(1, c);
      step.needs_background = c == '\n';  // a scroll fills the new line with the background
    } else {
      step.ch = c;
    }
    screen.steps.push_back(step);
    ++i;
  }
  screen.end = attribute;
  screen.end_known = known;
  return screen;
}

std::size_t ReferenceBytes(const ParsedScreen& screen) {
  // Candidate attributes: every combination of the colours and weights the screen uses.
  std::set<int> fgs, bgs, bolds;
  // The starting attribute must be among the candidates, or no state below would get the cost 0
  // and every path would stay unreachable.
  if (screen.start_known) {
    fgs.insert(screen.start.fg);
    bgs.insert(screen.start.bg);
    bolds.insert(screen.start.bold ? 1 : 0);
  }
  for (const Step& step : screen.steps) {
    if (!step.known) continue;
    fgs.insert(step.attribute.fg);
    bgs.insert(step.attribute.bg);
    bolds.insert(step.attribute.bold ? 1 : 0);
  }
  std::vector<Attribute> states;
  for (int fg : fgs) {
    // Mixed states matter because a blank may be drawn in any foreground, so a foreground change
    // can be joined to a background change made earlier or later.
    for (int bg : bgs) {
      for (int bold : bolds) states.push_back(Attribute{fg, bg, bold != 0});
    }
  }
  // A quarter of the range leaves room to add to it without wrapping round.
  constexpr std::size_t kNever = std::numeric_limits<std::size_t>::max() / 4;
  // cost[0]: the attribute is still unknown; cost[k + 1]: states[k] is in force.
  std::vector<std::size_t> cost(states.size() + 1, kNever);
  if (screen.start_known) {
    for (std::size_t k = 0; k < states.size(); ++k) {
      if (states[k] == screen.start) cost[k + 1] = 0;
    }
  } else {
    cost[0] = 0;
  }
  std::size_t text_bytes = 0;
  for (const Step& step : screen.steps) {
    text_bytes += step.kind == Step::kCell ? 1 : step.bytes.size();
    bool constrained = step.known && (step.kind == Step::kCell || step.needs_background);
    // Such a step accepts whatever is in force, so the costs carry over unchanged.
    if (!constrained) continue;
    auto allowed = [&](const Attribute& a) {
      if (step.kind == Step::kCell && step.ch != ' ') return a == step.attribute;
      return a.bg == step.attribute.bg;
    };
    // Slot 0 stays at kNever from here on: once a step has needed an attribute, one has been set.
    std::vector<std::size_t> next(cost.size(), kNever);
    for (std::size_t t = 0; t < states.size(); ++t) {
      if (!allowed(states[t])) continue;
      std::size_t best = cost[0] == kNever ? kNever : cost[0] + FromUnknown(states[t]);
      for (std::size_t s = 0; s < states.size(); ++s) {
        if (cost[s + 1] == kNever) continue;
        best = std::min(best, cost[s + 1] + Transition(states[s], states[t]));
      }
      next[t + 1] = best;
    }
    cost = std::move(next);
  }
  // Any final state will do, so the cheapest is taken; it need not equal `screen.end`.
  return text_bytes + *std::min_element(cost.begin(), cost.end());
}

}  // namespace marvolen::bench
