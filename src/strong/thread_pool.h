// The strong style's search threads (Lazy SMP): the main thread searches and
// plays; the helper threads search the same root on their own copies of the
// position, sharing only the transposition table, which makes the main
// thread's search find more of its positions already searched.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "position/position_copy.h"

namespace tarvok::strong {

inline constexpr int MaxSearchThreads = 256;

class ThreadPool {
 public:
  ThreadPool() = default;
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  // Search threads in all, the main one included (1 to MaxSearchThreads). Never during a search.
  void set_threads(int threads);
  int threads() const { return static_cast<int>(helpers_.size()) + 1; }

  // Starts every helper on a copy of the calling thread's position with `side` to move,
  // iterating up to `depth_limit`.
  void start(int side, int depth_limit);

  // Tells the helpers to stop and waits until they have.
  void stop();

  // The nodes the helpers have searched in the running (or last) search.
  long long helper_nodes() const;

  // The helpers forget what they learnt for ordering moves (a new game).
  void forget() { ++generation_; }

 private:
  struct Helper {
    std::thread thread;
    std::atomic<long long> nodes{0};
    bool busy = false;
    int seen_job = 0;
  };
  void run(Helper& helper, int index);

  std::vector<std::unique_ptr<Helper>> helpers_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  int job_ = 0;           // counts the searches started
  bool quit_ = false;
  int side_ = 0;
  int depth_limit_ = 1;
  PositionCopy position_;
  std::atomic<int> generation_{0};
};

extern ThreadPool SearchThreads;

// The iterative deepening of a helper thread (its position set up already).
void helper_search(int side, int depth_limit, int index);

}  // namespace tarvok::strong
