/*
 * Runs each search on the caller's thread through the main worker, with a pool of helpers that one
 * atomic flag tells to stop.
 */
#include "strong/engine.h"

#include "control/clock.h"
#include "strong/network.h"
#include "strong/worker.h"

namespace tarvok::strong {

Engine::Engine()
    : main_(std::make_unique<Worker>(*this, 0)),
      pool_(*this),
      random_(static_cast<unsigned>(now_ms()) * 2654435761u + 1) {
  options.use_network = network_valid();
}

Engine::~Engine() = default;

void Engine::new_game() {
  table_.clear(threads());
  main_->clear();
  pool_.clear();
}

SearchResult Engine::search(const SearchRequest& request) { return main_->main_search(request); }

void Engine::start_helpers(const SearchRequest& request, int depth_limit) {
  // Lowered before the pool starts, or helpers could see the stop left by the last search.
  stop_.store(false, std::memory_order_relaxed);
  pool_.start(request, depth_limit);
}

void Engine::stop_helpers() {
  // Raised before the wait, which lasts until the helpers end.
  stop_.store(true, std::memory_order_relaxed);
  pool_.wait();
}

int Engine::random_credit(int margin) {
  if (margin <= 0) return 0;
  return std::uniform_int_distribution<int>(0, margin)(random_);
}

}  // namespace tarvok::strong
