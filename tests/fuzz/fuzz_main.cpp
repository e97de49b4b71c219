// One libFuzzer program per target: MARVOLEN_FUZZ_TARGET names the target of
// tests/fuzz/fuzz_targets.h.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/fuzz/fuzz_targets.h"

// Hands each input to the one target picked at compile time and turns a non-empty breach text into
// an abort, which libFuzzer reports as a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Looked up once, on the first input; the pointer stays good because FuzzTargets() returns a
  // static vector.
  static const marvolen::fuzz::FuzzTarget* target = [] {
    for (const auto& candidate : marvolen::fuzz::FuzzTargets()) {
      if (std::strcmp(candidate.name, MARVOLEN_FUZZ_TARGET) == 0) return &candidate;
    }
    // A name missing from the table stops the program at its first input.
    std::abort();
  }();
  std::string breach = marvolen::fuzz::RunFuzzTarget(
      *target, std::string_view(reinterpret_cast<const char*>(data), size));
  if (!breach.empty()) {
    std::fprintf(stderr, "%s: %s\n", MARVOLEN_FUZZ_TARGET, breach.c_str());
    std::abort();
  }
  return 0;
}
