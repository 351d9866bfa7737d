// The line reader over a descriptor: whole lines, over-long lines discarded,
// and the poll that classifies lines arriving during a search.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "control/input.h"

namespace tarvok {
namespace {

// A pipe that the test writes and the reader reads.
class PipeInput {
 public:
  PipeInput() {
    EXPECT_EQ(pipe(fds_), 0);
    input_from_descriptor(fds_[0]);
  }
  ~PipeInput() {
    close_writer();
    close(fds_[0]);
    input_from_descriptor(0);
    classify_search_input = nullptr;
  }
  void write_text(const std::string& text) { EXPECT_EQ(write(fds_[1], text.data(), text.size()), ssize_t(text.size())); }
  // For a text longer than the pipe holds: written while the reader reads.
  void write_in_background(const std::string& text) {
    writer_ = std::thread([this, text] {
      for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = write(fds_[1], text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
      }
      close(fds_[1]);
    });
  }
  void close_writer() {
    if (writer_.joinable()) {
      writer_.join();
      fds_[1] = -1;
    }
    if (fds_[1] >= 0) close(fds_[1]);
    fds_[1] = -1;
  }

 private:
  int fds_[2] = {-1, -1};
  std::thread writer_;
};

std::vector<std::string> read_all() {
  std::vector<std::string> lines;
  for (;;) {
    std::string_view line;
    const InputStatus status = next_input_line(line);
    if (status == InputStatus::End) return lines;
    lines.push_back(status == InputStatus::TooLong ? "<too long>" : std::string(line));
  }
}

TEST(InputReader, WholeLinesOfAnyLengthUpToTheCapacity) {
  PipeInput input;
  const std::string longest(InputLineCapacity, 'a');
  const std::string longer(InputLineCapacity + 1, 'b');
  // A reader that cut lines into pieces would run the quit inside this one.
  input.write_in_background("e2e4\r\n\nname " + std::string(250, 'x') + " quit\n" + longest + "\n" + longer +
                            " quit\n" + std::string(3 * InputLineCapacity, 'c') + "\nping 1\nlast without end");
  const std::vector<std::string> expected{"e2e4", "", "name " + std::string(250, 'x') + " quit", longest,
                                          "<too long>", "<too long>", "ping 1", "last without end"};
  EXPECT_EQ(read_all(), expected);
  input.close_writer();
}

std::vector<std::string> classified;
LineVerdict classify_for_test(std::string_view line) {
  classified.emplace_back(line);
  if (line == "?") return {false, SearchStop::MoveNow};
  if (line == "force" || line == "quit") return {true, SearchStop::Abandon};
  return {true, SearchStop::None};
}

TEST(InputReader, PollClassifiesEachLineOnceAndKeepsTheOrder) {
  PipeInput input;
  classified.clear();
  classify_search_input = classify_for_test;
  EXPECT_EQ(poll_input(), SearchStop::None) << "nothing has arrived: the poll does not block";
  input.write_text("time 100\npin");
  EXPECT_EQ(poll_input(), SearchStop::None);
  input.write_text("g 2\n?\notim 5\nforce\nquit\n");
  EXPECT_EQ(poll_input(), SearchStop::MoveNow);
  EXPECT_EQ(classified, (std::vector<std::string>{"time 100", "ping 2", "?"}))
      << "the lines after a stop wait for the next search";
  EXPECT_EQ(poll_input(), SearchStop::Abandon);
  EXPECT_EQ(poll_input(), SearchStop::Abandon) << "quit, after force, still stops a search";
  EXPECT_EQ(poll_input(), SearchStop::None) << "a line is classified once";
  EXPECT_EQ(classified, (std::vector<std::string>{"time 100", "ping 2", "?", "otim 5", "force", "quit"}));
  input.close_writer();
  // The kept lines come afterwards in order; the consumed ? is gone.
  EXPECT_EQ(read_all(), (std::vector<std::string>{"time 100", "ping 2", "otim 5", "force", "quit"}));
}

// A text in pieces: the command reader reads the first piece, and each
// search's polls take in one more, as if it had arrived during that search.
TEST(InputReader, ATextInPiecesArrivesOnePiecePerSearch) {
  const std::string text = "go\n\x01?\nping 1\n\x01" "force\n";
  input_from_memory(text, true);
  classified.clear();
  classify_search_input = classify_for_test;
  std::string_view line;
  ASSERT_EQ(next_input_line(line), InputStatus::Line);
  EXPECT_EQ(line, "go");
  EXPECT_FALSE(input_line_waiting()) << "the next piece has not arrived";
  EXPECT_EQ(poll_input(), SearchStop::MoveNow) << "? arrives during the search";
  EXPECT_EQ(poll_input(), SearchStop::None) << "one piece per search";
  EXPECT_EQ(classified, (std::vector<std::string>{"?", "ping 1"}));
  ASSERT_EQ(next_input_line(line), InputStatus::Line);
  EXPECT_EQ(line, "ping 1");
  EXPECT_EQ(poll_input(), SearchStop::Abandon) << "the next search gets the last piece";
  ASSERT_EQ(next_input_line(line), InputStatus::Line);
  EXPECT_EQ(line, "force");
  EXPECT_EQ(next_input_line(line), InputStatus::End);
  classify_search_input = nullptr;
  input_from_descriptor(0);
}

TEST(InputReader, MemoryTextIsReadButNeverPolled) {
  const std::string text = "go\n?\n";
  input_from_memory(text);
  classify_search_input = classify_for_test;
  EXPECT_EQ(poll_input(), SearchStop::None);
  EXPECT_TRUE(input_line_waiting());
  EXPECT_EQ(read_all(), (std::vector<std::string>{"go", "?"}));
  EXPECT_EQ(input_bytes_taken(), 5);
  classify_search_input = nullptr;
  input_from_descriptor(0);
}

}  // namespace
}  // namespace tarvok
