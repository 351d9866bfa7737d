#include "strong/thread_pool.h"

#include <algorithm>

#include "strong/histories.h"
#include "strong/ordering_memory.h"
#include "strong/search.h"

namespace tarvok::strong {

ThreadPool SearchThreads;

ThreadPool::~ThreadPool() { set_threads(1); }

void ThreadPool::set_threads(int threads) {
  threads = std::clamp(threads, 1, MaxSearchThreads);
  if (threads == this->threads()) return;
  // Helpers that are still searching (the engine quitting mid-search) stop first.
  HelpersStop.store(true, std::memory_order_relaxed);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  for (auto& helper : helpers_) helper->thread.join();
  helpers_.clear();
  quit_ = false;
  for (int i = 1; i < threads; ++i) helpers_.push_back(std::make_unique<Helper>());
  for (int i = 0; i < static_cast<int>(helpers_.size()); ++i) {
    Helper& helper = *helpers_[static_cast<std::size_t>(i)];
    helper.seen_job = job_;
    helper.thread = std::thread([this, &helper, i] { run(helper, i + 1); });
  }
}

void ThreadPool::start(int side, int depth_limit) {
  if (helpers_.empty()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    position_ = copy_position();
    side_ = side;
    depth_limit_ = depth_limit;
    HelpersStop.store(false, std::memory_order_relaxed);
    for (auto& helper : helpers_) {
      helper->nodes.store(0, std::memory_order_relaxed);
      helper->busy = true;
    }
    ++job_;
  }
  wake_.notify_all();
}

void ThreadPool::stop() {
  if (helpers_.empty()) return;
  HelpersStop.store(true, std::memory_order_relaxed);
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait(lock, [this] {
    return std::none_of(helpers_.begin(), helpers_.end(), [](const auto& h) { return h->busy; });
  });
}

long long ThreadPool::helper_nodes() const {
  long long total = 0;
  for (const auto& helper : helpers_) total += helper->nodes.load(std::memory_order_relaxed);
  return total;
}

void ThreadPool::run(Helper& helper, int index) {
  int generation = generation_.load();
  for (;;) {
    int side, depth_limit;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [&] { return quit_ || helper.seen_job != job_; });
      if (quit_) return;
      helper.seen_job = job_;
      adopt_position(position_);
      side = side_;
      depth_limit = depth_limit_;
    }
    if (generation_.load() != generation) {
      generation = generation_.load();
      clear_ordering_memory();
      clear_histories();
    }
    start_helper_search(&helper.nodes);
    helper_search(side, depth_limit, index);
    helper.nodes.store(Control.nodes, std::memory_order_relaxed);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      helper.busy = false;
    }
    idle_.notify_all();
  }
}

}  // namespace tarvok::strong
