/*
 * Keeps a set of threads asleep between searches and wakes them by a job number. Starting a search
 * stores the request and raises the number; each helper compares it with the last one it saw,
 * searches, and clears its busy flag, which wait watches. The mutex guards this state, but the
 * helpers read the request outside it, so wait must return before the next start.
 */
#include "strong/thread_pool.h"

#include <algorithm>

#include "strong/engine.h"
#include "strong/worker.h"

namespace tarvok::strong {

struct ThreadPool::Helper {
  std::unique_ptr<Worker> worker;
  std::thread thread;
  bool busy = false;
  int seen_job = 0;
};

ThreadPool::ThreadPool(Engine& engine) : engine_(engine) {}

ThreadPool::~ThreadPool() { set_helpers(0); }

void ThreadPool::set_helpers(int count) {
  count = std::clamp(count, 0, MaxSearchThreads - 1);
  if (count == helpers()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  for (auto& helper : helpers_) helper->thread.join();
  helpers_.clear();
  quit_ = false;
  for (int i = 0; i < count; ++i) {
    auto helper = std::make_unique<Helper>();
    helper->worker = std::make_unique<Worker>(engine_, i + 1);
    // The current job counts as seen, or a new helper would run the last request at once.
    helper->seen_job = job_;
    helpers_.push_back(std::move(helper));
  }
  for (auto& helper : helpers_) {
    Helper* h = helper.get();
    h->thread = std::thread([this, h] { run(*h); });
  }
}

void ThreadPool::start(const SearchRequest& request, int depth_limit) {
  if (helpers_.empty()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    request_ = request;
    request_.interactive = false;
    depth_limit_ = depth_limit;
    // Set before the helpers wake: otherwise a wait right after start could find them all idle and
    // return early.
    for (auto& helper : helpers_) helper->busy = true;
    ++job_;
  }
  wake_.notify_all();
}

void ThreadPool::wait() {
  if (helpers_.empty()) return;
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait(lock, [this] {
    return std::none_of(helpers_.begin(), helpers_.end(), [](const auto& h) { return h->busy; });
  });
}

long long ThreadPool::nodes() const {
  long long total = 0;
  // A helper publishes its count every 1024 nodes, so the sum trails a running search a little.
  for (const auto& helper : helpers_) total += helper->worker->published_nodes();
  return total;
}

void ThreadPool::clear() {
  // The helpers are idle: waiting for a job under the mutex, which orders these writes before their next search.
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& helper : helpers_) helper->worker->clear();
}

void ThreadPool::run(Helper& helper) {
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [&] { return quit_ || helper.seen_job != job_; });
      if (quit_) return;
      helper.seen_job = job_;
    }
    // The request stays as it is until every helper is idle again.
    helper.worker->helper_search(request_, depth_limit_);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Cleared under the mutex so that wait cannot miss the change between its test and its
      // sleep.
      helper.busy = false;
    }
    idle_.notify_all();
  }
}

}  // namespace tarvok::strong
