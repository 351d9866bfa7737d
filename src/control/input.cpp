#include "control/input.h"

#if defined(__EMSCRIPTEN__)
#include "control/worker_input.h"
#else
#include <poll.h>
#include <unistd.h>
#endif

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

namespace tarvok {

LineVerdict (*classify_search_input)(std::string_view line) = nullptr;
bool quit_after_search = false;

namespace {

// Unread input, [head, tail) of the buffer, made of complete lines and at most
// one partial line (no longer than InputLineCapacity). A line that grew too
// long is replaced by the marker line TooLongMarker and the rest of it, up to
// its line end, is dropped as it arrives. The lines that wait while a search
// runs stay in the buffer, which grows for them (up to MaxBufferSize) so that
// a stop behind any number of them is still read.
constexpr int ChunkSize = 1 << 16;
constexpr int BufferSize = InputLineCapacity + 4 * ChunkSize;
constexpr int MaxBufferSize = 1 << 26;
constexpr char TooLongMarker = '\0';
static_assert(BufferSize > InputLineCapacity + 2 * ChunkSize);

struct Reader {
  int fd = 0;
  std::string_view memory;  // the text source; empty when reading a descriptor
  bool from_memory = false;
  bool in_pieces = false;      // a memory text cut at SegmentMark
  bool piece_polled = false;   // this search's polls have taken in their piece
  std::size_t memory_pos = 0;
  std::vector<char> buffer = std::vector<char>(BufferSize);
  int head = 0;
  int tail = 0;
  int classified = 0;   // lines before this offset have been classified
  int partial = 0;      // length of the partial line at the tail
  bool discarding = false;
  bool at_end = false;
  long long taken = 0;
};

Reader reader;

void reset_reader() {
  reader.head = reader.tail = reader.classified = reader.partial = 0;
  reader.discarding = false;
  reader.at_end = false;
  reader.taken = 0;
  reader.buffer.assign(BufferSize, '\0');
  reader.buffer.shrink_to_fit();
}

void compact() {
  if (reader.head == 0) return;
  const int length = reader.tail - reader.head;
  std::memmove(reader.buffer.data(), reader.buffer.data() + reader.head, static_cast<std::size_t>(length));
  reader.classified -= reader.head;
  if (reader.classified < 0) reader.classified = 0;
  reader.tail = length;
  reader.head = 0;
}

// Appends input bytes, cutting every over-long line down to the marker.
void accept(const char* data, int count) {
  reader.taken += count;
  for (int i = 0; i < count; ++i) {
    const char c = data[i];
    if (reader.discarding) {
      if (c == '\n') reader.discarding = false;
      continue;
    }
    if (c == '\n') {
      reader.buffer[reader.tail++] = '\n';
      reader.partial = 0;
      continue;
    }
    if (reader.partial == InputLineCapacity) {
      reader.tail -= reader.partial;
      reader.buffer[reader.tail++] = TooLongMarker;
      reader.buffer[reader.tail++] = '\n';
      reader.partial = 0;
      reader.discarding = true;
      continue;
    }
    reader.buffer[reader.tail++] = c;
    ++reader.partial;
  }
}

// The end of input completes a partial line.
void reach_end() {
  reader.at_end = true;
  if (reader.partial > 0) {
    reader.buffer[reader.tail++] = '\n';
    reader.partial = 0;
  }
}

// Reads one chunk (blocking unless `wait` is false and nothing is ready);
// false when nothing was taken in. A text in pieces is read into its next
// piece only when `next_piece` allows it.
bool fill(bool wait, bool next_piece = true) {
  if (reader.at_end) return false;
  compact();
  const int size = static_cast<int>(reader.buffer.size());
  if (size - reader.tail - 2 < ChunkSize && size < MaxBufferSize) reader.buffer.resize(static_cast<std::size_t>(size) * 2);
  const int room = static_cast<int>(reader.buffer.size()) - reader.tail - 2;
  if (room < ChunkSize) return false;
  static std::array<char, ChunkSize> chunk;
  if (reader.from_memory) {
    if (!wait && !reader.in_pieces) return false;
    std::size_t left = reader.memory.size() - reader.memory_pos;
    if (reader.in_pieces && left > 0 && reader.memory[reader.memory_pos] == SegmentMark) {
      // The start of the next piece: the command reader goes on into it, a
      // search's polls take in one piece.
      if (!next_piece || (!wait && reader.piece_polled)) return false;
      if (!wait) reader.piece_polled = true;
      ++reader.memory_pos;
      --left;
    }
    if (reader.in_pieces) {
      const void* mark = std::memchr(reader.memory.data() + reader.memory_pos, SegmentMark, left);
      if (mark) left = static_cast<std::size_t>(static_cast<const char*>(mark) - (reader.memory.data() + reader.memory_pos));
      if (mark && left == 0) return true;
    }
    const int count = static_cast<int>(left < ChunkSize ? left : ChunkSize);
    if (count == 0) {
      reach_end();
      return true;
    }
    std::memcpy(chunk.data(), reader.memory.data() + reader.memory_pos, static_cast<std::size_t>(count));
    reader.memory_pos += static_cast<std::size_t>(count);
    accept(chunk.data(), count);
    return true;
  }
#if defined(__EMSCRIPTEN__)
  // In a browser's Web Worker the page's messages stand for standard input.
  const int count = worker_input_read(chunk.data(), ChunkSize, wait);
  if (count > 0) {
    accept(chunk.data(), count);
    return true;
  }
  if (count == 0) return false;
  reach_end();
  return true;
#else
  if (!wait) {
    pollfd ready{reader.fd, POLLIN, 0};
    if (::poll(&ready, 1, 0) <= 0) return false;
  }
  for (;;) {
    const ssize_t count = ::read(reader.fd, chunk.data(), ChunkSize);
    if (count > 0) {
      accept(chunk.data(), static_cast<int>(count));
      return true;
    }
    if (count < 0 && errno == EINTR) continue;
    reach_end();  // end of input or a read error
    return true;
  }
#endif
}

// The offset of the line end of the line starting at `from`, or -1.
int line_end(int from) {
  const void* found = std::memchr(reader.buffer.data() + from, '\n', static_cast<std::size_t>(reader.tail - from));
  return found ? static_cast<int>(static_cast<const char*>(found) - reader.buffer.data()) : -1;
}

std::string_view text_of(int from, int end) {
  int length = end - from;
  if (length > 0 && reader.buffer[from + length - 1] == '\r') --length;
  return {reader.buffer.data() + from, static_cast<std::size_t>(length)};
}

}  // namespace

void input_from_descriptor(int fd) {
  reader.fd = fd;
  reader.from_memory = false;
  reader.in_pieces = false;
  reader.memory = {};
  reset_reader();
}

void input_from_memory(std::string_view text, bool in_pieces) {
  reader.memory = text;
  reader.memory_pos = 0;
  reader.from_memory = true;
  reader.in_pieces = in_pieces;
  reader.piece_polled = false;
  reset_reader();
}

InputStatus next_input_line(std::string_view& line) {
  reader.piece_polled = false;
  for (;;) {
    const int end = line_end(reader.head);
    if (end >= 0) {
      const int from = reader.head;
      reader.head = end + 1;
      if (reader.classified < reader.head) reader.classified = reader.head;
      if (end - from == 1 && reader.buffer[from] == TooLongMarker) {
        line = {};
        return InputStatus::TooLong;
      }
      line = text_of(from, end);
      return InputStatus::Line;
    }
    if (reader.at_end) {
      line = {};
      return InputStatus::End;
    }
    fill(true);
  }
}

bool input_line_waiting() {
  while (!reader.at_end && line_end(reader.head) < 0)
    if (!fill(reader.from_memory, !reader.in_pieces)) break;
  return reader.at_end || line_end(reader.head) >= 0;
}

bool kept_line_waiting() { return reader.classified > reader.head && line_end(reader.head) >= 0; }

bool input_pollable() { return !reader.from_memory; }

long long input_bytes_taken() { return reader.taken; }

SearchStop end_of_input_stop = SearchStop::None;

namespace {

// Classifies the complete lines taken in and not yet classified, in order, up
// to the first one that asks for a stop, and returns that stop (None when no
// line asks for one).
SearchStop classify_waiting_lines() {
  for (;;) {
    const int from = reader.classified < reader.head ? reader.head : reader.classified;
    const int end = line_end(from);
    if (end < 0) break;
    LineVerdict verdict{true, SearchStop::None};
    const bool too_long = end - from == 1 && reader.buffer[from] == TooLongMarker;
    if (classify_search_input && !too_long) verdict = classify_search_input(text_of(from, end));
    if (verdict.keep) {
      reader.classified = end + 1;
    } else {
      const int length = end + 1 - from;
      std::memmove(reader.buffer.data() + from, reader.buffer.data() + end + 1,
                   static_cast<std::size_t>(reader.tail - end - 1));
      reader.tail -= length;
      reader.classified = from;
    }
    // The search returns now; the lines after this one are classified by
    // the next search, which they may have to stop as well.
    if (verdict.stop != SearchStop::None) return verdict.stop;
  }
  return SearchStop::None;
}

}  // namespace

SearchStop poll_input() {
  if (reader.from_memory && !reader.in_pieces) return SearchStop::None;
  while (fill(false)) {
  }
  const SearchStop asked = classify_waiting_lines();
  if (asked != SearchStop::None) return asked;
  return reader.at_end ? end_of_input_stop : SearchStop::None;
}

SearchStop wait_for_stop_line(bool& ended) {
  ended = false;
  for (;;) {
    const SearchStop asked = classify_waiting_lines();
    if (asked != SearchStop::None) return asked;
    if (reader.at_end) {
      ended = true;
      return SearchStop::None;
    }
    // Lines enough to fill the reader wait: the answer is given, so that
    // they can be read.
    if (!fill(true)) return SearchStop::MoveNow;
  }
}

}  // namespace tarvok
