// A position from a FEN and one search of it on an engine of its own, for the
// strong search's tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "strong/board/position.h"
#include "strong/engine.h"

namespace tarvok::strong::testing {

inline Position from_fen(const std::string& fen) {
  Position pos;
  EXPECT_EQ(pos.set_fen(fen), "") << fen;
  return pos;
}

inline SearchResult search(const std::string& fen, const SearchLimits& limits) {
  Engine engine;
  SearchRequest request;
  request.position = from_fen(fen);
  request.limits = limits;
  return engine.search(request);
}

}  // namespace tarvok::strong::testing
