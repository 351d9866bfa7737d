// A strong-style engine: its options, its transposition table, its main
// search worker and its helper threads. Any number of engines can live in one
// process; each search is handed its position as a value.
#pragma once

#include <atomic>
#include <memory>
#include <random>
#include <string>

#include "strong/search_request.h"
#include "strong/strength.h"
#include "strong/table.h"
#include "strong/tablebase/tablebases.h"
#include "strong/thread_pool.h"

namespace tarvok::strong {

class Worker;

struct EngineOptions {
  bool use_network = true;  // the network evaluates (when the embedded one is valid), else the hand-written terms
  int multipv = 1;          // the best lines searched and shown (1 to MaxMultiPv)
  StrengthSettings strength;
  bool show_wdl = false;      // UCI_ShowWDL: the chances of a win, a draw and a loss in the thinking lines
  bool analyse_mode = false;  // UCI_AnalyseMode: an analysis, searched at full strength whatever the limits say
};

inline constexpr int MaxMultiPv = 500;

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  EngineOptions options;
  // The endgame tables, when the user names their directory.
  tablebase::Tablebases tablebases;

  TranspositionTable& table() { return table_; }
  // Search threads in all, the main one included (1 to MaxSearchThreads). Never during a search.
  void set_threads(int threads) { pool_.set_helpers(threads - 1); }
  int threads() const { return pool_.helpers() + 1; }

  // A new game: the table and every worker's ordering memory emptied.
  void new_game();

  // Searches the request on the calling thread (and the helpers) until its limits end it.
  SearchResult search(const SearchRequest& request);

  // For the workers: whether the helpers must stop, their nodes, and starting and stopping them.
  bool stopping() const { return stop_.load(std::memory_order_relaxed); }
  long long helper_nodes() const { return pool_.nodes(); }
  void start_helpers(const SearchRequest& request, int depth_limit);
  void stop_helpers();
  // A random credit from 0 to `margin` centipawns, for a limited strength's choice.
  int random_credit(int margin);
  // The positions the tables answered in the running or last search, all threads together.
  void count_tablebase_hit() { tablebase_hits_.fetch_add(1, std::memory_order_relaxed); }
  long long tablebase_hits() const { return tablebase_hits_.load(std::memory_order_relaxed); }
  void reset_tablebase_hits() { tablebase_hits_.store(0, std::memory_order_relaxed); }

 private:
  TranspositionTable table_;
  std::atomic<bool> stop_{false};
  std::atomic<long long> tablebase_hits_{0};
  std::unique_ptr<Worker> main_;
  ThreadPool pool_;
  std::mt19937 random_;
};

}  // namespace tarvok::strong
