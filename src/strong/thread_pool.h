// The strong style's helper threads (Lazy SMP): each owns a search worker and
// searches the main worker's root on its own copy of the position; the
// workers share only the engine's transposition table and stop flag, which
// makes the main worker find more of its positions already searched.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "strong/search_request.h"

namespace tarvok::strong {

class Engine;
class Worker;

inline constexpr int MaxSearchThreads = 256;

class ThreadPool {
 public:
  explicit ThreadPool(Engine& engine);
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  // Helper threads (0 to MaxSearchThreads - 1). Never during a search.
  void set_helpers(int helpers);
  int helpers() const { return static_cast<int>(helpers_.size()); }

  // Starts every helper on `request`, iterating up to `depth_limit`.
  void start(const SearchRequest& request, int depth_limit);
  // Waits until every helper has stopped (the engine's stop flag is set first).
  void wait();

  // The nodes the helpers have searched in the running (or last) search.
  long long nodes() const;

  // The helpers forget what they learnt for ordering moves (a new game). Never during a search.
  void clear();

 private:
  struct Helper;
  void run(Helper& helper);

  Engine& engine_;
  std::vector<std::unique_ptr<Helper>> helpers_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  int job_ = 0;  // counts the searches started
  bool quit_ = false;
  int depth_limit_ = 1;
  SearchRequest request_;
};

}  // namespace tarvok::strong
