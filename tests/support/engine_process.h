// The real engine binary as a child process with its standard input and
// output on pipes, for tests that talk to it the way an interface does.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace tarvok::testing {

class EngineProcess {
 public:
  // Starts `binary` with `args`. The child gets the default actions for
  // SIGINT and SIGPIPE, or SIGPIPE ignored when `ignore_sigpipe` is set.
  EngineProcess(const std::string& binary, const std::vector<std::string>& args, bool ignore_sigpipe = false) {
    // Writing to an engine that has gone must not kill the test.
    std::signal(SIGPIPE, SIG_IGN);
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    std::vector<std::string> all{binary};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], STDIN_FILENO);
      dup2(out[1], STDOUT_FILENO);
      close(in[0]);
      close(in[1]);
      close(out[0]);
      close(out[1]);
      std::signal(SIGINT, SIG_DFL);
      std::signal(SIGPIPE, ignore_sigpipe ? SIG_IGN : SIG_DFL);
      execv(binary.c_str(), argv.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    to_engine_ = in[1];
    from_engine_ = out[0];
    fcntl(from_engine_, F_SETFL, fcntl(from_engine_, F_GETFL) | O_NONBLOCK);
    fcntl(to_engine_, F_SETFL, fcntl(to_engine_, F_GETFL) | O_NONBLOCK);
  }

  ~EngineProcess() {
    close_input();
    close_output();
    if (pid_ > 0 && status_ < 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  EngineProcess(const EngineProcess&) = delete;
  EngineProcess& operator=(const EngineProcess&) = delete;

  bool started() const { return pid_ > 0 && to_engine_ >= 0 && from_engine_ >= 0; }
  pid_t pid() const { return pid_; }

  // Writes the text; false when the engine's input is closed, or when the
  // engine has taken nothing of it for `seconds` (a test never waits for ever
  // on an engine that stopped reading).
  bool send(std::string_view text, double seconds = 20.0) {
    const auto deadline = clock::now() + to_duration(seconds);
    while (!text.empty()) {
      if (to_engine_ < 0) return false;
      const ssize_t n = write(to_engine_, text.data(), text.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
        if (left <= 0) return false;
        pollfd p{to_engine_, POLLOUT, 0};
        poll(&p, 1, static_cast<int>(left));
        continue;
      }
      if (n <= 0) return false;
      text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

  void close_input() {
    if (to_engine_ >= 0) close(to_engine_);
    to_engine_ = -1;
  }

  // Closes the test's end of the engine's standard output.
  void close_output() {
    if (from_engine_ >= 0) close(from_engine_);
    from_engine_ = -1;
  }

  // Everything the engine has written so far (as far as it has been read).
  const std::string& output() const { return output_; }

  // Reads until `needle` occurs at or after offset `from` of the output, for
  // at most `seconds`. Returns true when it was found.
  bool wait_for(std::string_view needle, double seconds, std::size_t from = 0) {
    const auto deadline = clock::now() + to_duration(seconds);
    for (;;) {
      if (output_.size() >= from && output_.find(needle, from) != std::string::npos) return true;
      if (!read_some(deadline)) return output_.find(needle, from) != std::string::npos;
    }
  }

  // Reads the rest of the output and waits for the engine to end, for at
  // most `seconds`. Returns the wait status, or -1 when it is still running.
  int wait_exit(double seconds) {
    const auto deadline = clock::now() + to_duration(seconds);
    while (read_some(deadline)) {
    }
    for (;;) {
      if (status_ >= 0) return status_;
      int status = 0;
      const pid_t r = waitpid(pid_, &status, WNOHANG);
      if (r == pid_) {
        status_ = status;
        return status_;
      }
      if (clock::now() >= deadline) return -1;
      usleep(10000);
    }
  }

  // True when the engine has ended (without reaping it twice).
  bool has_exited() {
    if (status_ >= 0) return true;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
    return status_ >= 0;
  }

  // User plus system CPU time the engine has used, in seconds (from /proc).
  double cpu_seconds() const {
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t paren = text.rfind(')');
    if (paren == std::string::npos) return -1;
    std::istringstream fields(text.substr(paren + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int i = 3; fields >> field; ++i) {
      if (i == 14) utime = std::stoll(field);
      if (i == 15) {
        stime = std::stoll(field);
        break;
      }
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
  }

 private:
  using clock = std::chrono::steady_clock;

  static clock::duration to_duration(double seconds) {
    return std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(seconds));
  }

  // One read of whatever is available before the deadline; false at the end
  // of the output or at the deadline.
  bool read_some(clock::time_point deadline) {
    if (from_engine_ < 0) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
    if (left <= 0) return false;
    pollfd p{from_engine_, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) return true;
    if (ready <= 0) return false;
    char buffer[65536];
    const ssize_t n = read(from_engine_, buffer, sizeof buffer);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
    if (n <= 0) {
      close_output();
      return false;
    }
    output_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  pid_t pid_ = -1;
  int to_engine_ = -1;
  int from_engine_ = -1;
  int status_ = -1;
  std::string output_;
};

}  // namespace tarvok::testing
