// bench_careful: the independent careful encoder's bytes for screens the real door sent, read
// from files in the order the caller received them (pty_writes.py --dump of a call made with
// --classic-encoding, which draws every screen in full). Prints one line per file: the careful
// encoder's bytes for the same cells, and the bytes the file holds.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "bench/careful_encoder.h"
#include "bench/screen_model.h"

int main(int argc, char** argv) {
  using namespace marvolen::bench;
  ParsedScreen last;
  for (int at = 1; at < argc; ++at) {
    std::ifstream file(argv[at], std::ios::binary);
    if (!file) {
      std::fprintf(stderr, "bench_careful: cannot read %s\n", argv[at]);
      return 1;
    }
    std::string bytes((std::istreambuf_iterator<char>(file)), {});
    ParsedScreen parsed = ParseScreen(bytes, last.end, last.end_known);
    last = parsed;
    std::printf("%zu\t%zu\n", CarefulBytes(bytes, parsed.start, parsed.start_known), bytes.size());
  }
  return 0;
}
