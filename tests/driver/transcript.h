// Runs the real engine binary on a whole input text and collects what it wrote.
#pragma once

#include <string>
#include <vector>

namespace tarvok::testing {

struct Transcript {
  std::string output;       // everything written to standard output
  std::string errors;       // everything written to standard error
  int exit_status = -1;     // the exit status, -1 when the process did not exit normally
  int signal = 0;           // the signal that ended the process, 0 if none
  bool timed_out = false;   // killed after the time limit

  std::vector<std::string> lines() const;
  // True when the process ended by itself with status 0 within the limit.
  bool clean_exit() const { return !timed_out && signal == 0 && exit_status == 0; }
  // A short summary for failure messages: status, and the last lines written.
  std::string describe() const;
};

// Starts `binary` with `args`, writes `input` to its standard input and then
// closes it, and collects standard output and standard error until the
// process ends. A process still running after `timeout_seconds` is killed,
// and the transcript says so.
Transcript run_binary(const std::string& binary, const std::vector<std::string>& args,
                      const std::string& input, double timeout_seconds = 10.0);

// run_binary on the engine built with the tests.
Transcript run_engine(const std::string& input, const std::vector<std::string>& args = {},
                      double timeout_seconds = 10.0);

// Splits text into lines at every "\n" (a last line without "\n" is kept).
std::vector<std::string> split_lines(const std::string& text);

// The lines of text that end in "\n": a last line that a running engine is
// still writing is left out.
std::vector<std::string> complete_lines(const std::string& text);

}  // namespace tarvok::testing
