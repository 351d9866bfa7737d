// libFuzzer target: arbitrary bytes become the options, the seed and the
// standard input of one engine session (see support/command_harness.h). Any
// failed check aborts, so libFuzzer keeps the input as a crash.
#include <cstdio>
#include <cstdlib>

#include "support/command_harness.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The engine writes every line to stdout; libFuzzer reports on stderr.
  if (!std::freopen("/dev/null", "w", stdout)) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const tarvok::harness::SessionReport report = tarvok::harness::run_fuzz_input(data, size);
  if (!report.failure.empty()) {
    std::fprintf(stderr, "command_fuzzer: %s\n", report.failure.c_str());
    std::abort();
  }
  return 0;
}
