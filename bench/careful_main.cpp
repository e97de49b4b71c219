// bench_careful [--rows N] FILE...: the independent careful reference for screens the real door
// sent, read from files in the order the caller received them (pty_writes.py --dump of a call
// made with --classic-encoding, which draws every screen in full). Each screen's reference is
// the careful difference from the screen before it (careful_difference.h) where both are
// certain; a screen that starts with a clear may instead be the careful full draw after the
// clear (careful_encoder.h), whichever is fewer bytes; a screen whose difference cannot be
// counted is its careful draw. Prints one line per file: the reference's bytes, the bytes the
// file holds, and which reference it is ("difference" or "full").
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "bench/careful_difference.h"
#include "bench/careful_encoder.h"
#include "bench/screen_model.h"

int main(int argc, char** argv) {
  using namespace marvolen::bench;
  int first = 1;
  int rows = 24;
  if (argc > 2 && std::strcmp(argv[1], "--rows") == 0) {
    rows = std::atoi(argv[2]);
    first = 3;
  }
  ParsedScreen last;
  CarefulTerminal terminal(rows);
  for (int at = first; at < argc; ++at) {
    std::ifstream file(argv[at], std::ios::binary);
    if (!file) {
      std::fprintf(stderr, "bench_careful: cannot read %s\n", argv[at]);
      return 1;
    }
    std::string bytes((std::istreambuf_iterator<char>(file)), {});
    ParsedScreen parsed = ParseScreen(bytes, last.end, last.end_known);
    last = parsed;
    std::size_t full = CarefulBytes(bytes, parsed.start, parsed.start_known);
    CarefulTerminal before = terminal;
    terminal.Feed(bytes);
    std::optional<std::size_t> difference = terminal.DifferenceFrom(before);
    bool cleared = bytes.find("\x1b[2J") != std::string::npos;
    bool use_difference = difference && (!cleared || *difference < full);
    std::printf("%zu\t%zu\t%s\n", use_difference ? *difference : full, bytes.size(),
                use_difference ? "difference" : "full");
  }
  return 0;
}
