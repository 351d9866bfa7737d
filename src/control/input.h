// The engine's one reader of its input: whole lines read straight from a file
// descriptor (no stdio buffer in between), which a running search can poll
// without blocking, and the hook through which a protocol front end decides
// what a line that arrives during a search does.
#pragma once

#include <string_view>

namespace tarvok {

// The longest line handled: far above the longest command an interface
// sends, a UCI position command with every move of the longest game the
// history holds (8000 plies of up to six characters each). A longer line is
// discarded whole, up to its line end, and reported as too long; no part of
// it is ever read as a command.
inline constexpr int InputLineCapacity = 1 << 17;

enum class InputStatus { Line, TooLong, End };

// Where input comes from: a file descriptor (standard input, 0, at start-up)
// or, for in-process tests, a text that must outlive its reading. A text
// delivers nothing to the poll: its lines are read only by next_input_line.
// A text that arrives in pieces is cut at every SegmentMark byte: the command
// reader takes in a piece when it needs more input, and the polls of a search
// take in the next piece (one per search, from one command line read to the
// next), as if it had arrived while the search ran.
inline constexpr char SegmentMark = '\x01';
void input_from_descriptor(int fd);
void input_from_memory(std::string_view text, bool in_pieces = false);

// Blocks until the next line and leaves it, without its line end, in `line`
// (valid until the next call). Lines classified during a search and kept come
// first, in the order they arrived.
InputStatus next_input_line(std::string_view& line);

// True when a complete line (or the end of input) is waiting, without reading.
bool input_line_waiting();

// True when a line classified during a search was kept and waits for the
// command reader (a later search's poll does not see it again).
bool kept_line_waiting();

// True when input comes from a descriptor, which a search can poll.
bool input_pollable();

// Bytes of input taken in so far (a harness tells a loop that reads from one
// that does not).
long long input_bytes_taken();

// What a search does about a line that arrives while it runs.
enum class SearchStop : int {
  None = 0,     // keep searching
  MoveNow = 1,  // return at once and play the best move found so far
  Abandon = 2,  // return at once and play nothing (the line then takes effect)
};

struct LineVerdict {
  bool keep;        // leave the line for the command reader after the search
  SearchStop stop;  // what the running search must do
};

// Set by the protocol layer: classifies a line that arrives during a search
// (it may answer it itself, e.g. a status line, and then not keep it).
// Without a classifier every line is kept and nothing stops the search.
extern LineVerdict (*classify_search_input)(std::string_view line);

// Set by a classifier when quit arrives during a search, which it stops: the
// engine then ends as soon as the search has returned, whatever else waits
// in the input.
extern bool quit_after_search;

// What the end of input asks of a running search: nothing by default (the
// search finishes and plays, then the engine exits); an endless search, which
// would never finish, asks for its move at once.
extern SearchStop end_of_input_stop;

// Takes in what has arrived without blocking and classifies the complete
// lines that have not been classified yet, in order, up to the first one that
// asks for a stop; returns that stop. The lines after it wait for the next
// poll: a command read after the search may start another search, and a later
// `quit` or `?` must still reach that one. With no such line, returns what the
// end of input asks for once the input has ended, and None otherwise. Only a
// descriptor source is polled.
SearchStop poll_input();

// For a search that has ended by itself while its answer waits for a word of
// the interface: blocks until a line arrives that the classifier asks to stop
// for, and returns that stop. The lines it keeps on the way wait for the
// command reader after the answer, in order, as they do during a search. Any
// source is read (a text as well as a descriptor); `ended` tells that the
// input ended first.
SearchStop wait_for_stop_line(bool& ended);

}  // namespace tarvok
