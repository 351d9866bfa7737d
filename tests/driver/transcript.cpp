/*
 * Runs a child program with its three standard streams on pipes, feeds it a text and gathers what
 * it writes until it ends or a deadline passes. One poll loop both writes the input and drains the
 * two outputs, so neither process can block forever on a full pipe. A descriptor of -1 marks a
 * closed stream throughout, and the loop ends once both outputs are closed. The child is then
 * reaped and its wait status decoded into the transcript, which the text helpers split into lines
 * and summarize.
 */
#include "driver/transcript.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <sstream>

namespace tarvok::testing {

namespace {

struct Pipe {
  int read_end = -1;
  int write_end = -1;
  bool open() {
    int fds[2];
    // Close-on-exec drops the child's spare copies at execv, while the dup2 copies on 0 to 2 stay
    // open. Otherwise the child would hold a write end of its own input and never see it end.
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    read_end = fds[0];
    write_end = fds[1];
    return true;
  }
};

// Resetting the caller's variable to -1 makes a second close a no-op and tells the poll loop to
// leave the stream out.
void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

void ignore_broken_pipes() {
  // A child that quits before reading all its input must not kill the test.
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGPIPE, &action, nullptr);
}

}  // namespace

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // "a\n\nb" gives "a", "" and "b"; "a\n" gives only "a", because start then equals the size.
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::vector<std::string> complete_lines(const std::string& text) {
  std::vector<std::string> lines = split_lines(text);
  // Non-empty text always yields at least one line, so there is one to remove.
  if (!text.empty() && text.back() != '\n') lines.pop_back();
  return lines;
}

std::vector<std::string> Transcript::lines() const { return split_lines(output); }

std::string Transcript::describe() const {
  std::ostringstream text;
  if (timed_out) text << "timed out; ";
  if (signal != 0) text << "killed by signal " << signal << "; ";
  text << "exit status " << exit_status << "\n";
  const std::vector<std::string> all = lines();
  const std::size_t shown = all.size() < 40 ? all.size() : 40;
  text << "last " << shown << " of " << all.size() << " lines:\n";
  // With 100 lines, 40 are shown and i runs from 60 to 99.
  for (std::size_t i = all.size() - shown; i < all.size(); ++i) text << "  |" << all[i] << "\n";
  if (!errors.empty()) text << "standard error:\n" << errors.substr(0, 4000) << "\n";
  return text.str();
}

Transcript run_binary(const std::string& binary, const std::vector<std::string>& args,
                      const std::string& input, double timeout_seconds) {
  ignore_broken_pipes();
  Transcript result;
  Pipe in, out, err;
  if (!in.open() || !out.open() || !err.open()) {
    result.errors = std::string("pipe: ") + std::strerror(errno);
    return result;
  }

  std::vector<std::string> words;
  words.push_back(binary);
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers refer to the strings inside words, so words must be complete before this loop and
  // unchanged until execv.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid < 0) {
    result.errors = std::string("fork: ") + std::strerror(errno);
    return result;
  }
  // Ignored signals stay ignored across execv, so the child first restores the default for
  // SIGPIPE. Status 127 reports that execv failed.
  if (pid == 0) {
    ::signal(SIGPIPE, SIG_DFL);
    ::dup2(in.read_end, 0);
    ::dup2(out.write_end, 1);
    ::dup2(err.write_end, 2);
    ::execv(binary.c_str(), argv.data());
    ::_exit(127);
  }
  // While the parent held these write ends, its reads would never reach end of file.
  close_fd(in.read_end);
  close_fd(out.write_end);
  close_fd(err.write_end);
  ::fcntl(in.write_end, F_SETFL, ::fcntl(in.write_end, F_GETFL) | O_NONBLOCK);

  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(timeout_seconds));
  std::size_t written = 0;
  if (input.empty()) close_fd(in.write_end);

  while (out.read_end >= 0 || err.read_end >= 0) {
    // Recomputed each round, so interruptions and steady output cannot stretch the limit. Less
    // than a millisecond left truncates to 0 and counts as expired.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      result.timed_out = true;
      ::kill(pid, SIGKILL);
      break;
    }
    pollfd fds[3];
    int count = 0;
    int out_index = -1, err_index = -1, in_index = -1;
    if (out.read_end >= 0) {
      fds[count] = {out.read_end, POLLIN, 0};
      out_index = count++;
    }
    if (err.read_end >= 0) {
      fds[count] = {err.read_end, POLLIN, 0};
      err_index = count++;
    }
    if (in.write_end >= 0) {
      fds[count] = {in.write_end, POLLOUT, 0};
      in_index = count++;
    }
    const int ready = ::poll(fds, count, static_cast<int>(left));
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    char buffer[65536];
    auto drain = [&](int index, int& fd, std::string& sink) {
      // A hang-up also sets revents, so remaining data is still read before a read of 0 closes the
      // stream.
      if (index < 0 || fds[index].revents == 0) return;
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n > 0) sink.append(buffer, static_cast<std::size_t>(n));
      else if (n == 0 || (errno != EINTR && errno != EAGAIN)) close_fd(fd);
    };
    drain(out_index, out.read_end, result.output);
    drain(err_index, err.read_end, result.errors);
    if (in_index >= 0 && fds[in_index].revents != 0) {
      if (fds[in_index].revents & (POLLERR | POLLHUP)) {
        close_fd(in.write_end);  // the engine has gone; the rest of the input is never read
      } else {
        // The descriptor is non-blocking, so a write may take only part of the input; written
        // marks where the next one resumes.
        const ssize_t n = ::write(in.write_end, input.data() + written, input.size() - written);
        if (n > 0) written += static_cast<std::size_t>(n);
        else if (n < 0 && errno != EAGAIN && errno != EINTR) close_fd(in.write_end);
        if (written == input.size()) close_fd(in.write_end);
      }
    }
  }
  close_fd(in.write_end);
  close_fd(out.read_end);
  close_fd(err.read_end);

  // Both output streams are closed; the process should be gone or going.
  int status = 0;
  for (;;) {
    // A child can close its outputs and keep running, so this checks every millisecond until the
    // deadline. After a kill the wait blocks, since the end is certain.
    const pid_t done = ::waitpid(pid, &status, result.timed_out ? 0 : WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) break;
    if (done == 0 && Clock::now() >= deadline) {
      result.timed_out = true;
      ::kill(pid, SIGKILL);
      continue;
    }
    if (done == 0) ::usleep(1000);
  }
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

Transcript run_engine(const std::string& input, const std::vector<std::string>& args, double timeout_seconds) {
  return run_binary(TARVOK_BINARY, args, input, timeout_seconds);
}

}  // namespace tarvok::testing
