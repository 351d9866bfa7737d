// tarvok-tune: fits the strong evaluation's weights to labelled positions (the Texel method).
//
// Every input line is "FEN;score;result": the side to move's search score from a
// teacher in centipawns and the game's result for White (1, 0.5 or 0), as written by
// tools/tune_games.py. The target of a position is a blend of the result and the
// teacher's score turned into an expected result; the tuner minimises the mean squared
// difference between that target and the expected result of the evaluation,
// 1 / (1 + 10^(-k * eval / 400)), by Adam steps over all weights at once. The
// evaluation is linear in its weights, so each position's feature counts are taken once
// from the engine's own code (collect_features) and the fit runs on those.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "control/types.h"
#include "strong/board/position.h"
#include "strong/eval_terms.h"
#include "strong/hand_eval.h"

namespace {

using namespace tarvok;
using namespace tarvok::strong;

struct Feature {
  short term;
  short count;
};

struct Sample {
  int first;      // index of its first feature in the shared list
  int size;
  int phase;
  double target;  // expected result for White
  double result;  // the game's result for White
};

struct Options {
  std::vector<std::string> data;
  std::string out;
  double lambda = 0.5;   // share of the game result in the target
  int epochs = 400;
  double rate = 1.0;     // Adam step, in centipawns
  double l2 = 1e-7;      // pull toward the starting weights, per centipawn squared
  int max_positions = 100000;
  double validation = 0.1;
};

void usage() {
  std::cerr << "usage: tarvok-tune --data FILE [--data FILE ...] [--out eval_weights.h] [--lambda L]\n"
               "                   [--epochs N] [--rate R] [--l2 X] [--max-positions N] [--validation F]\n";
}

bool parse(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return false;
    const std::string value = argv[++i];
    if (arg == "--data") options.data.push_back(value);
    else if (arg == "--out") options.out = value;
    else if (arg == "--lambda") options.lambda = std::atof(value.c_str());
    else if (arg == "--epochs") options.epochs = std::atoi(value.c_str());
    else if (arg == "--rate") options.rate = std::atof(value.c_str());
    else if (arg == "--l2") options.l2 = std::atof(value.c_str());
    else if (arg == "--max-positions") options.max_positions = std::atoi(value.c_str());
    else if (arg == "--validation") options.validation = std::atof(value.c_str());
    else return false;
  }
  return !options.data.empty() && options.lambda >= 0 && options.lambda <= 1 && options.epochs >= 0 &&
         options.max_positions > 0 && options.validation >= 0 && options.validation < 1;
}

double expected_result(double centipawns, double k) { return 1.0 / (1.0 + std::pow(10.0, -k * centipawns / 400.0)); }

struct Data {
  std::vector<Feature> features;
  std::vector<Sample> samples;
};

// Reads the labelled positions; lines that do not parse or whose FEN is rejected are skipped.
Data load(const Options& options) {
  std::vector<std::string> lines;
  for (const auto& path : options.data) {
    std::ifstream in(path);
    if (!in) {
      std::cerr << "cannot read " << path << "\n";
      std::exit(2);
    }
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) lines.push_back(line);
  }
  std::mt19937 shuffle_rng(12345);
  std::shuffle(lines.begin(), lines.end(), shuffle_rng);
  if (static_cast<int>(lines.size()) > options.max_positions) lines.resize(options.max_positions);

  Data data;
  int rejected = 0, mismatched = 0;
  for (const auto& line : lines) {
    const auto first = line.find(';');
    const auto second = line.find(';', first + 1);
    if (first == std::string::npos || second == std::string::npos) {
      ++rejected;
      continue;
    }
    Position pos;
    if (!pos.set_fen(line.substr(0, first)).empty()) {
      ++rejected;
      continue;
    }
    const int side = pos.side_to_move();
    const double score = std::atof(line.substr(first + 1, second - first - 1).c_str());
    const double result = std::atof(line.substr(second + 1).c_str());
    const double white_score = side == White ? score : -score;
    FeatureCounts counts;
    const int phase = collect_features(pos, counts);
    Sample sample{static_cast<int>(data.features.size()), 0, phase, 0, result};
    sample.target = options.lambda * result + (1 - options.lambda) * expected_result(white_score, 1.0);
    ScoreSum check;
    for (int term = 0; term < TermCount; ++term) {
      if (counts.counts[term] == 0) continue;
      data.features.push_back({static_cast<short>(term), static_cast<short>(counts.counts[term])});
      check.mg += counts.counts[term] * StrongWeights[term].mg;
      check.eg += counts.counts[term] * StrongWeights[term].eg;
      ++sample.size;
    }
    // The tuner's view of the evaluation must be the engine's.
    const int engine = hand_evaluate(pos);
    if (taper(check.mg, check.eg, phase) != (side == White ? engine : -engine)) ++mismatched;
    data.samples.push_back(sample);
  }
  std::cerr << data.samples.size() << " positions (" << rejected << " lines rejected), " << data.features.size()
            << " features\n";
  if (mismatched) {
    std::cerr << mismatched << " positions where the feature sum differs from evaluate: stopping\n";
    std::exit(3);
  }
  return data;
}

struct Weights {
  std::vector<double> mg, eg;
};

double eval_of(const Data& data, const Sample& s, const Weights& w) {
  double mg = 0, eg = 0;
  for (int i = s.first; i < s.first + s.size; ++i) {
    mg += data.features[i].count * w.mg[data.features[i].term];
    eg += data.features[i].count * w.eg[data.features[i].term];
  }
  return (mg * s.phase + eg * (PhaseMax - s.phase)) / PhaseMax;
}

struct Errors {
  double target = 0;  // mean squared error against the blended target
  double result = 0;  // against the game results alone
};

Errors errors(const Data& data, int begin, int end, const Weights& w, double k) {
  Errors e;
  for (int i = begin; i < end; ++i) {
    const Sample& s = data.samples[i];
    const double p = expected_result(eval_of(data, s, w), k);
    e.target += (p - s.target) * (p - s.target);
    e.result += (p - s.result) * (p - s.result);
  }
  const int n = std::max(1, end - begin);
  e.target /= n;
  e.result /= n;
  return e;
}

// The scale k that fits the starting weights best, by golden-section search.
double fit_scale(const Data& data, int end, const Weights& w) {
  double lo = 0.2, hi = 3.0;
  for (int step = 0; step < 40; ++step) {
    const double a = lo + (hi - lo) * 0.382, b = lo + (hi - lo) * 0.618;
    if (errors(data, 0, end, w, a).target < errors(data, 0, end, w, b).target)
      hi = b;
    else
      lo = a;
  }
  return (lo + hi) / 2;
}

void write_header(const std::string& path, const Weights& w) {
  std::ofstream out(path);
  out << "// The strong evaluation's weights, middle game and endgame, in the order of eval_layout.h.\n"
         "// Written by tarvok-tune (tools/tune.cpp); the README says how to run it.\n"
         "#pragma once\n\n#include <array>\n\n#include \"strong/eval_layout.h\"\n\nnamespace tarvok::strong {\n\n"
         "inline constexpr std::array<TaperedScore, TermCount> StrongWeights{{\n";
  for (const auto& group : TermGroups) {
    out << "    // " << group.name << "\n";
    const int per_line = group.first == PieceSquare ? 4 : 8;
    for (int i = 0; i < group.size; i += per_line) {
      out << "   ";
      for (int j = i; j < std::min(group.size, i + per_line); ++j) {
        const int term = group.first + j;
        out << " {" << std::lround(w.mg[term]) << ", " << std::lround(w.eg[term]) << "},";
      }
      out << "\n";
    }
  }
  out << "}};\n\n}  // namespace tarvok::strong\n";
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse(argc, argv, options)) {
    usage();
    return 1;
  }
  const Data data = load(options);
  const int n = static_cast<int>(data.samples.size());
  const int train = n - static_cast<int>(n * options.validation);
  if (train <= 0) {
    std::cerr << "no positions to fit\n";
    return 2;
  }

  Weights start;
  for (int term = 0; term < TermCount; ++term) {
    start.mg.push_back(StrongWeights[term].mg);
    start.eg.push_back(StrongWeights[term].eg);
  }
  const double k = fit_scale(data, train, start);
  const Errors train_before = errors(data, 0, train, start, k);
  const Errors valid_before = errors(data, train, n, start, k);
  std::printf("scale k %.4f\n", k);
  std::printf("before: train %.6f (results %.6f), validation %.6f (results %.6f)\n", train_before.target,
              train_before.result, valid_before.target, valid_before.result);

  // Adam over the 2 * TermCount weights, full batch.
  Weights w = start;
  std::vector<double> m(2 * TermCount, 0), v(2 * TermCount, 0), grad(2 * TermCount);
  const double beta1 = 0.9, beta2 = 0.999, scale = k * std::log(10.0) / 400.0;
  for (int epoch = 1; epoch <= options.epochs; ++epoch) {
    std::fill(grad.begin(), grad.end(), 0.0);
    for (int i = 0; i < train; ++i) {
      const Sample& s = data.samples[i];
      const double p = expected_result(eval_of(data, s, w), k);
      const double d = 2 * (p - s.target) * p * (1 - p) * scale / train;
      const double dmg = d * s.phase / PhaseMax, deg = d * (PhaseMax - s.phase) / PhaseMax;
      for (int f = s.first; f < s.first + s.size; ++f) {
        grad[data.features[f].term] += dmg * data.features[f].count;
        grad[TermCount + data.features[f].term] += deg * data.features[f].count;
      }
    }
    for (int j = 0; j < 2 * TermCount; ++j) {
      double& weight = j < TermCount ? w.mg[j] : w.eg[j - TermCount];
      const double origin = j < TermCount ? start.mg[j] : start.eg[j - TermCount];
      const double g = grad[j] + 2 * options.l2 * (weight - origin);
      m[j] = beta1 * m[j] + (1 - beta1) * g;
      v[j] = beta2 * v[j] + (1 - beta2) * g * g;
      const double mhat = m[j] / (1 - std::pow(beta1, epoch)), vhat = v[j] / (1 - std::pow(beta2, epoch));
      weight -= options.rate * mhat / (std::sqrt(vhat) + 1e-12);
    }
    if (epoch % 50 == 0 || epoch == options.epochs) {
      const Errors e = errors(data, 0, train, w, k);
      const Errors ve = errors(data, train, n, w, k);
      std::printf("epoch %d: train %.6f, validation %.6f (results %.6f)\n", epoch, e.target, ve.target, ve.result);
      std::fflush(stdout);
    }
  }
  // The rounded weights, as the engine will use them.
  for (int term = 0; term < TermCount; ++term) {
    w.mg[term] = static_cast<double>(std::lround(w.mg[term]));
    w.eg[term] = static_cast<double>(std::lround(w.eg[term]));
  }
  const Errors train_after = errors(data, 0, train, w, k);
  const Errors valid_after = errors(data, train, n, w, k);
  std::printf("after: train %.6f (results %.6f), validation %.6f (results %.6f)\n", train_after.target,
              train_after.result, valid_after.target, valid_after.result);
  if (!options.out.empty()) {
    write_header(options.out, w);
    std::printf("weights written to %s\n", options.out.c_str());
  }
  return 0;
}
