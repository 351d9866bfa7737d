// tarvok-train: trains the strong style's network on tarvok-datagen's positions
// and writes it quantized in the file format that the engine embeds.
//
//   tarvok-train --out NET [--data FILE ...] [--epochs N] [--batch N] [--rate R]
//                [--lambda L] [--validation F] [--threads T] [--seed S] [--drop-every N]
//                [--max-positions N] [--mirror] [--sample-validation] [--no-avx2]
//                [--init NET] [--flat | --unreflected] [--factor] FILE ...
//
// The network is that of src/strong/network_layout.h, with the King buckets of
// net_king_buckets() (the bucketed layout), or with --flat in one bucket
// without reflection, as the first four networks, or with --unreflected in
// eight buckets by the King's own square, never reflected; with --factor
// (tools/train_network.h) the buckets share a set of rows while training.
// Its float output times
// NetScale is a score in centipawns; the loss is the squared difference between
// sigmoid(score / 400) and a blend of the game's result (share lambda) and
// sigmoid(search score / 400). Adam over mini-batches; each batch is split among
// the threads, whose gradients are summed in a fixed order, so that a run is the
// same for the same seed, data and thread count, on any x86-64 processor: the
// trainer is built for the baseline processor with no fused multiply-adds, its
// exponential is its own, and its inner loops run with AVX2 where the processor
// has it, giving the same bits as without (--no-avx2). The validation share is held
// out and its loss printed after every epoch, for the float and the quantized
// network: the last share of every file, whole games that are not trained on
// (positions of one game are so alike that a random sample of positions would
// reward a network that learns the games by heart), or with
// --sample-validation a random sample of all positions. The network written is
// that of the last epoch: the epoch whose held-out games score best is an early
// one, whose network plays far worse than the fully trained one. With
// --sample-validation it is that of the epoch with the lowest validation loss,
// as the first two networks were chosen. With --mirror half the training
// positions of every epoch are reflected from the a-file to the h-file. The
// learning rate drops by a factor ten every --drop-every epochs. With --init
// the training starts from a network file instead of random weights: one of
// the bucketed layout as it is, one of the first layout (no buckets) copied
// into every bucket, reflected in the buckets whose King mostly stands on the
// e- to h-file (fine-tuning); a one-bucket network narrower than NetHidden is
// widened, its values in the first neurons and the new ones with output
// weights of zero, so that it starts with the narrow network's scores. Only
// the first-layer rows that a batch touches are updated (sparse Adam).
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "strong/network_layout.h"
#include "train_network.h"
#include "training_record.h"

namespace {

using namespace tarvok::strong;
using tarvok::tools::TrainingRecord;

using tarvok::tools::Gradient;
using tarvok::tools::H;
using tarvok::tools::layout;
using tarvok::tools::Network;
using tarvok::tools::Quantized;
constexpr float WdlScale = 400.0f;
// With at most 32 pieces and the bias every accumulator stays inside int16.
constexpr float FirstLimit = 1.98f;
constexpr float OutputLimit = static_cast<float>(NetOutputWeightLimit) / NetQB;

struct Options {
  std::vector<std::string> data;
  std::string out;
  int epochs = 20;
  int batch = 4096;
  float rate = 0.01f;
  float lambda = 0.0f;
  double validation = 0.02;
  int threads = 8;
  unsigned seed = 1;
  int drop_every = 8;
  long long max_positions = 0;
  bool mirror = false;
  bool sample_validation = false;
  bool no_avx2 = false;
  bool flat = false;
  bool unreflected = false;
  std::string init;
};

int usage(const char* why) {
  std::fprintf(stderr,
               "tarvok-train: %s\nusage: tarvok-train --out NET [--epochs N] [--batch N] [--rate R] [--lambda L]\n"
               "                    [--validation F] [--threads T] [--seed S] [--drop-every N]"
               " [--max-positions N] [--mirror] [--sample-validation] [--no-avx2]\n"
               "                    [--init NET] [--flat | --unreflected] [--factor] FILE ...\n",
               why);
  return 2;
}

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--", 0) != 0) {
      o.data.push_back(arg);
      continue;
    }
    if (arg == "--mirror") {
      o.mirror = true;
      continue;
    }
    if (arg == "--sample-validation") {
      o.sample_validation = true;
      continue;
    }
    if (arg == "--no-avx2") {
      o.no_avx2 = true;
      continue;
    }
    if (arg == "--flat") {
      o.flat = true;
      continue;
    }
    if (arg == "--unreflected") {
      o.unreflected = true;
      continue;
    }
    if (arg == "--factor") {
      layout().factored = true;
      continue;
    }
    if (i + 1 >= argc) return false;
    const std::string value = argv[++i];
    if (arg == "--out") o.out = value;
    else if (arg == "--data") o.data.push_back(value);
    else if (arg == "--epochs") o.epochs = std::atoi(value.c_str());
    else if (arg == "--batch") o.batch = std::atoi(value.c_str());
    else if (arg == "--rate") o.rate = static_cast<float>(std::atof(value.c_str()));
    else if (arg == "--lambda") o.lambda = static_cast<float>(std::atof(value.c_str()));
    else if (arg == "--validation") o.validation = std::atof(value.c_str());
    else if (arg == "--threads") o.threads = std::atoi(value.c_str());
    else if (arg == "--seed") o.seed = static_cast<unsigned>(std::strtoul(value.c_str(), nullptr, 10));
    else if (arg == "--drop-every") o.drop_every = std::atoi(value.c_str());
    else if (arg == "--max-positions") o.max_positions = std::atoll(value.c_str());
    else if (arg == "--init") o.init = value;
    else return false;
  }
  return !o.out.empty() && !o.data.empty() && o.epochs >= 0 && o.batch > 0 && o.rate > 0 && o.lambda >= 0 &&
         o.lambda <= 1 && o.validation > 0 && o.validation < 1 && o.threads >= 1 && o.threads <= 256 &&
         o.drop_every > 0;
}

// The King's square (record square: the side to move's view) of code `king`, 0 when there is none.
int king_of(const TrainingRecord& r, int king, bool mirror) {
  for (int at = 0; at < 64; ++at)
    if (((r.board[at / 2] >> (at % 2 * 4)) & 15) == king) return mirror ? at ^ 7 : at;
  return 0;
}

// The first-layer rows of a record's pieces for the side to move and for the
// other side, each in the bucket of its own King, and with `shared` (a
// factored layout) each piece's shared row too; with `mirror` the board
// reflected from the a-file to the h-file. Room for 64 rows a side.
int inputs_of(const TrainingRecord& r, int* own_view, int* other_view, bool mirror = false,
              bool shared = layout().factored) {
  const auto& buckets = layout().king_buckets;
  const std::uint8_t own_key = buckets[static_cast<std::size_t>(king_of(r, 6, mirror))];
  const std::uint8_t other_key = buckets[static_cast<std::size_t>(king_of(r, 12, mirror) ^ 56)];
  const int own_base = net_bucket(own_key) * NetInputs, other_base = net_bucket(other_key) * NetInputs;
  int n = 0;
  for (int at = 0; at < 64; ++at) {
    const int sq = mirror ? at ^ 7 : at;
    const int code = (r.board[at / 2] >> (at % 2 * 4)) & 15;
    if (code == 0 || code > 12) continue;
    const bool own = code <= 6;
    const int type = own ? code : code - 6;
    own_view[n] = own_base + net_input(own, type, sq, false, net_mirrored(own_key));
    other_view[n] = other_base + net_input(!own, type, sq, true, net_mirrored(other_key));
    ++n;
  }
  if (!shared) return n;
  const int shared_base = static_cast<int>(layout().rows());
  for (int k = 0; k < n; ++k) {
    own_view[n + k] = shared_base + own_view[k] - own_base;
    other_view[n + k] = shared_base + other_view[k] - other_base;
  }
  return 2 * n;
}

// e^x from additions, multiplications and one division only, so that every
// x86-64 processor gives the same bits (the C library picks its exp by
// processor, and its versions may differ in the last bit): x = k ln 2 + r with
// |r| <= ln 2 / 2, e^r by its Taylor series to the 13th power, times 2^k.
[[gnu::always_inline]] inline double exact_exp(double x) {
  x = std::clamp(x, -700.0, 700.0);
  constexpr double Ln2 = 0.6931471805599453094;
  const double k = std::nearbyint(x / Ln2);
  const double r = x - k * Ln2;
  double term = 1, sum = 1;
  for (int n = 1; n <= 13; ++n) {
    term = term * r / n;
    sum += term;
  }
  return std::ldexp(sum, static_cast<int>(k));
}

[[gnu::always_inline]] inline float sigmoid(float x) {
  return static_cast<float>(1.0 / (1.0 + exact_exp(-static_cast<double>(x))));
}

float target_of(const TrainingRecord& r, float lambda) {
  return lambda * (r.result * 0.5f) + (1 - lambda) * sigmoid(r.score / WdlScale);
}

// The float network's output (times NetScale: centipawns) for one record; the
// accumulators are left in `acc` (own side's view first) for the backward pass.
[[gnu::always_inline]] inline float forward(const Network& net, const int* own_view, const int* other_view, int n, float* acc) {
  float* a = acc;
  float* b = acc + H;
  for (int j = 0; j < H; ++j) a[j] = b[j] = net.first_bias[j];
  for (int k = 0; k < n; ++k) {
    const float* wa = &net.first[static_cast<std::size_t>(own_view[k]) * H];
    const float* wb = &net.first[static_cast<std::size_t>(other_view[k]) * H];
    for (int j = 0; j < H; ++j) {
      a[j] += wa[j];
      b[j] += wb[j];
    }
  }
  float out = net.output_bias;
  for (int j = 0; j < 2 * H; ++j) {
    const float x = std::clamp(acc[j], 0.0f, 1.0f);
    out += x * x * net.output[j];
  }
  return out;
}

struct Batch {
  const TrainingRecord* records;
  int size;
};

// Loss summed over records [begin, end) and, when `grad` is given, its gradient added there.
[[gnu::always_inline]] inline double run_slice_body(const Network& net, const TrainingRecord* records,
                                                    std::size_t begin, std::size_t end, float lambda, Gradient* grad,
                                                    std::uint64_t mirror_key) {
  std::vector<float> acc(2 * H), dacc(2 * H);
  int own_view[128], other_view[128];
  double loss = 0;
  for (std::size_t i = begin; i < end; ++i) {
    const TrainingRecord& r = records[i];
    const bool mirror = mirror_key != 0 && ((i * 0x9e3779b97f4a7c15ULL ^ mirror_key) >> 40 & 1) != 0;
    const int n = inputs_of(r, own_view, other_view, mirror);
    const float out = forward(net, own_view, other_view, n, acc.data());
    const float p = sigmoid(out * NetScale / WdlScale);
    const float t = target_of(r, lambda);
    loss += static_cast<double>(p - t) * (p - t);
    if (grad == nullptr) continue;
    const float dout = 2 * (p - t) * p * (1 - p) * NetScale / WdlScale;
    grad->output_bias += dout;
    for (int j = 0; j < 2 * H; ++j) {
      const float x = acc[j];
      if (x <= 0.0f || x >= 1.0f) {
        dacc[j] = 0;
        if (x >= 1.0f) grad->output[j] += dout;
        continue;
      }
      grad->output[j] += dout * x * x;
      dacc[j] = dout * net.output[j] * 2 * x;
    }
    for (int j = 0; j < H; ++j) grad->first_bias[j] += dacc[j] + dacc[H + j];
    for (int k = 0; k < n; ++k) {
      grad->touched[static_cast<std::size_t>(own_view[k])] = 1;
      grad->touched[static_cast<std::size_t>(other_view[k])] = 1;
      float* ga = &grad->first[static_cast<std::size_t>(own_view[k]) * H];
      float* gb = &grad->first[static_cast<std::size_t>(other_view[k]) * H];
      for (int j = 0; j < H; ++j) {
        ga[j] += dacc[j];
        gb[j] += dacc[H + j];
      }
    }
  }
  return loss;
}

// The same code built for AVX2 and for any x86-64 processor: the additions and
// multiplications are done one by one in the same order (no contraction into
// fused multiply-adds: -ffp-contract=off), so both give the same bits.
#if defined(__x86_64__) && !defined(__EMSCRIPTEN__)
__attribute__((target("avx2"))) double run_slice_avx2(const Network& net, const TrainingRecord* records,
                                                        std::size_t begin, std::size_t end, float lambda,
                                                        Gradient* grad, std::uint64_t mirror_key) {
  return run_slice_body(net, records, begin, end, lambda, grad, mirror_key);
}
bool use_avx2 = __builtin_cpu_supports("avx2");
#endif

double run_slice(const Network& net, const TrainingRecord* records, std::size_t begin, std::size_t end,
                 float lambda, Gradient* grad, std::uint64_t mirror_key = 0) {
#if defined(__x86_64__) && !defined(__EMSCRIPTEN__)
  if (use_avx2) return run_slice_avx2(net, records, begin, end, lambda, grad, mirror_key);
#endif
  return run_slice_body(net, records, begin, end, lambda, grad, mirror_key);
}

struct Adam {
  std::vector<float> m, v;
  // b1^t and b2^t, kept by multiplication (std::pow is the C library's own).
  float b1t = 1, b2t = 1;
  static constexpr float b1 = 0.9f, b2 = 0.999f, eps = 1e-8f;
  explicit Adam(std::size_t size) : m(size), v(size) {}
  // Once a step, before the weights' updates.
  void advance() {
    b1t *= b1;
    b2t *= b2;
  }
  // Weights [begin, end): each on its own, so that any split among threads gives the same.
  void step(float* w, const float* g, std::size_t begin, std::size_t end, float rate, float scale, float limit) {
    const float c1 = 1 - b1t;
    const float c2 = 1 - b2t;
    for (std::size_t i = begin; i < end; ++i) {
      const float gi = g[i] * scale;
      m[i] = b1 * m[i] + (1 - b1) * gi;
      v[i] = b2 * v[i] + (1 - b2) * gi * gi;
      w[i] -= rate * (m[i] / c1) / (std::sqrt(v[i] / c2) + eps);
      w[i] = std::clamp(w[i], -limit, limit);
    }
  }
};

// The engine's integer evaluation of one record, in centipawns.
int quantized_eval(const Quantized& q, const int* own_view, const int* other_view, int n) {
  std::int32_t acc[2 * H];
  for (int j = 0; j < H; ++j) acc[j] = acc[H + j] = q.first_bias[j];
  for (int k = 0; k < n; ++k)
    for (int j = 0; j < H; ++j) {
      acc[j] += q.first[static_cast<std::size_t>(own_view[k]) * H + j];
      acc[H + j] += q.first[static_cast<std::size_t>(other_view[k]) * H + j];
    }
  std::int64_t sum = 0;
  for (int j = 0; j < 2 * H; ++j) {
    const std::int32_t v = std::clamp(acc[j], 0, NetQA);
    sum += static_cast<std::int64_t>(v) * q.output[j] * v;
  }
  sum = sum / NetQA + q.output_bias;
  return static_cast<int>(sum * NetScale / (NetQA * NetQB));
}

double quantized_loss(const Quantized& q, const std::vector<TrainingRecord>& records, std::size_t begin,
                      float lambda) {
  int own_view[64], other_view[64];
  double loss = 0;
  for (std::size_t i = begin; i < records.size(); ++i) {
    const int n = inputs_of(records[i], own_view, other_view, false, false);
    const float p = sigmoid(quantized_eval(q, own_view, other_view, n) / WdlScale);
    const float t = target_of(records[i], lambda);
    loss += static_cast<double>(p - t) * (p - t);
  }
  return loss / static_cast<double>(std::max<std::size_t>(1, records.size() - begin));
}

// The records of every file, in order; those with a result or a piece code out
// of range are dropped. `held` receives the validation share of each file,
// taken from its end (whole games, as a file holds one game after another),
// unless it is null.
std::vector<TrainingRecord> load(const Options& o, std::vector<TrainingRecord>* held) {
  std::vector<TrainingRecord> records;
  for (const auto& path : o.data) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
      std::fprintf(stderr, "tarvok-train: cannot read %s\n", path.c_str());
      std::exit(1);
    }
    std::vector<TrainingRecord> file;
    TrainingRecord buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, sizeof(TrainingRecord), 4096, f)) > 0;)
      file.insert(file.end(), buffer, buffer + n);
    std::fclose(f);
    std::erase_if(file, [](const TrainingRecord& r) {
      if (r.result > 2) return true;
      for (int sq = 0; sq < 64; ++sq)
        if (((r.board[sq / 2] >> (sq % 2 * 4)) & 15) > 12) return true;
      return false;
    });
    auto split = file.end();
    if (held != nullptr) {
      split = file.end() - static_cast<std::ptrdiff_t>(static_cast<double>(file.size()) * o.validation);
      held->insert(held->end(), split, file.end());
    }
    records.insert(records.end(), file.begin(), split);
  }
  return records;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, o)) return usage("bad arguments");
#if defined(__x86_64__) && !defined(__EMSCRIPTEN__)
  if (o.no_avx2) use_avx2 = false;
#endif
  if (o.flat) {
    layout().king_buckets.fill(0);
    layout().buckets = 1;
  } else if (o.unreflected) {
    layout().king_buckets = tarvok::tools::unreflected_king_buckets();
  }
  std::mt19937_64 rng(o.seed);
  std::vector<TrainingRecord> records;
  std::size_t held = 0;
  if (o.sample_validation) {
    // The validation share drawn at random from all the positions.
    records = load(o, nullptr);
    std::shuffle(records.begin(), records.end(), rng);
    if (o.max_positions > 0 && static_cast<long long>(records.size()) > o.max_positions)
      records.resize(static_cast<std::size_t>(o.max_positions));
    held = static_cast<std::size_t>(static_cast<double>(records.size()) * o.validation);
  } else {
    // Positions of one game are alike, so the games held out are not trained on at all.
    std::vector<TrainingRecord> validation;
    records = load(o, &validation);
    std::shuffle(records.begin(), records.end(), rng);
    if (o.max_positions > 0 && static_cast<long long>(records.size() + validation.size()) > o.max_positions) {
      const double keep = static_cast<double>(o.max_positions) / static_cast<double>(records.size() + validation.size());
      records.resize(static_cast<std::size_t>(static_cast<double>(records.size()) * keep));
      validation.resize(static_cast<std::size_t>(static_cast<double>(validation.size()) * keep));
    }
    held = validation.size();
    records.insert(records.end(), validation.begin(), validation.end());
  }
  const std::size_t train_size = records.size() - held;
  if (train_size < static_cast<std::size_t>(o.batch) || held == 0) return usage("too few positions");
  std::fprintf(stderr, "%zu positions: %zu for training, %zu held out\n", records.size(), train_size, held);

  Network net;
  {
    std::uniform_real_distribution<float> first(-1.0f / std::sqrt(32.0f), 1.0f / std::sqrt(32.0f));
    std::uniform_real_distribution<float> output(-1.0f / std::sqrt(2.0f * H), 1.0f / std::sqrt(2.0f * H));
    for (float& w : net.first) w = first(rng) * 0.25f;
    for (float& w : net.first_bias) w = 0.1f;
    for (float& w : net.output) w = output(rng);
  }
  if (!o.init.empty()) {
    // Start from a network: one without buckets goes into every bucket, reflected
    // where the bucket's King mostly stands on the e- to h-file.
    const auto& buckets = layout().king_buckets;
    const auto count = static_cast<std::size_t>(layout().buckets);
    std::vector<long long> reflected_views(count), views(count);
    for (std::size_t i = 0; i < train_size; ++i) {
      const std::uint8_t keys[2] = {buckets[static_cast<std::size_t>(king_of(records[i], 6, false))],
                                    buckets[static_cast<std::size_t>(king_of(records[i], 12, false) ^ 56)]};
      for (const std::uint8_t key : keys) {
        ++views[static_cast<std::size_t>(net_bucket(key))];
        reflected_views[static_cast<std::size_t>(net_bucket(key))] += net_mirrored(key);
      }
    }
    std::vector<bool> reflected(count);
    for (std::size_t b = 0; b < count; ++b) {
      reflected[b] = 2 * reflected_views[b] > views[b];
      std::fprintf(stderr, "bucket %zu: %.1f%% of the views, %.0f%% of them reflected\n", b,
                   100.0 * static_cast<double>(views[b]) / (2.0 * static_cast<double>(train_size)),
                   100.0 * static_cast<double>(reflected_views[b]) / static_cast<double>(std::max(1LL, views[b])));
    }
    const std::string problem = tarvok::tools::read_network(o.init, reflected, net);
    if (!problem.empty()) {
      std::fprintf(stderr, "tarvok-train: %s\n", problem.c_str());
      return 1;
    }
  }
  std::vector<Gradient> grads(static_cast<std::size_t>(o.threads));
  Adam adam_first(net.first.size()), adam_first_bias(H), adam_output(2 * H), adam_output_bias(1);
  std::vector<std::size_t> rows;

  // Validation loss of the float network over the held-out share, with every thread.
  auto validate = [&]() {
    std::vector<double> parts(static_cast<std::size_t>(o.threads));
    std::vector<std::thread> pool;
    const std::size_t per = (held + o.threads - 1) / o.threads;
    for (int t = 0; t < o.threads; ++t) {
      const std::size_t b = train_size + std::min(held, per * t), e = train_size + std::min(held, per * (t + 1));
      pool.emplace_back([&, t, b, e] { parts[t] = run_slice(net, records.data(), b, e, o.lambda, nullptr); });
    }
    for (auto& th : pool) th.join();
    double sum = 0;
    for (double p : parts) sum += p;
    return sum / static_cast<double>(held);
  };

  // The network written is the last epoch's, or with --sample-validation that of
  // the epoch with the lowest validation loss.
  double best_loss = validate();
  Network best = net;
  int best_epoch = 0;
  std::fprintf(stderr, "epoch 0: validation loss %.6f\n", best_loss);
  const auto start = std::chrono::steady_clock::now();
  float rate = o.rate;
  for (int epoch = 1; epoch <= o.epochs; ++epoch) {
    if (epoch > 1 && (epoch - 1) % o.drop_every == 0) rate *= 0.1f;
    std::shuffle(records.begin(), records.begin() + static_cast<std::ptrdiff_t>(train_size), rng);
    double train_loss = 0;
    // Half the positions of each epoch reflected, a different half each time.
    const std::uint64_t mirror_key = o.mirror ? rng() | 1 : 0;
    for (std::size_t first = 0; first + o.batch <= train_size; first += o.batch) {
      std::vector<double> parts(static_cast<std::size_t>(o.threads));
      std::vector<std::thread> pool;
      const std::size_t per = (static_cast<std::size_t>(o.batch) + o.threads - 1) / o.threads;
      for (int t = 0; t < o.threads; ++t) {
        const std::size_t b = first + std::min<std::size_t>(o.batch, per * t);
        const std::size_t e = first + std::min<std::size_t>(o.batch, per * (t + 1));
        pool.emplace_back([&, t, b, e] {
          parts[t] = run_slice(net, records.data(), b, e, o.lambda, &grads[t], mirror_key);
        });
      }
      for (auto& th : pool) th.join();
      for (double p : parts) train_loss += p;
      const float scale = 1.0f / static_cast<float>(o.batch);
      // The first layer's rows that the batch touched: their gradients added up
      // in thread order, the weights updated and the gradients cleared, a share
      // of the rows per thread. (Adam's moments of the other rows wait, as in
      // sparse Adam.)
      adam_first.advance();
      rows.clear();
      for (std::size_t row = 0; row < layout().trained_rows(); ++row) {
        bool any = false;
        for (auto& grad : grads) {
          any = any || grad.touched[row] != 0;
          grad.touched[row] = 0;
        }
        if (any) rows.push_back(row);
      }
      pool.clear();
      const std::size_t share = (rows.size() + o.threads - 1) / o.threads;
      for (int t = 0; t < o.threads; ++t) {
        const std::size_t b = std::min(rows.size(), share * t), e = std::min(rows.size(), share * (t + 1));
        pool.emplace_back([&, b, e] {
          for (std::size_t r = b; r < e; ++r) {
            const std::size_t at = rows[r] * H;
            float* g = grads[0].first.data() + at;
            for (int u = 1; u < o.threads; ++u) {
              const float* gu = grads[static_cast<std::size_t>(u)].first.data() + at;
              for (int j = 0; j < H; ++j) g[j] += gu[j];
            }
            adam_first.step(net.first.data(), grads[0].first.data(), at, at + H, rate, scale, FirstLimit);
            for (auto& grad : grads) std::fill_n(grad.first.begin() + static_cast<std::ptrdiff_t>(at), H, 0.0f);
          }
        });
      }
      for (auto& th : pool) th.join();
      for (int t = 1; t < o.threads; ++t) {
        for (int j = 0; j < H; ++j) grads[0].first_bias[j] += grads[t].first_bias[j];
        for (int j = 0; j < 2 * H; ++j) grads[0].output[j] += grads[t].output[j];
        grads[0].output_bias += grads[t].output_bias;
      }
      adam_first_bias.advance();
      adam_output.advance();
      adam_output_bias.advance();
      adam_first_bias.step(net.first_bias.data(), grads[0].first_bias.data(), 0, H, rate, scale, FirstLimit);
      adam_output.step(net.output.data(), grads[0].output.data(), 0, 2 * H, rate, scale, OutputLimit);
      adam_output_bias.step(&net.output_bias, &grads[0].output_bias, 0, 1, rate, scale, 1e6f);
      for (auto& grad : grads) {
        std::fill(grad.first_bias.begin(), grad.first_bias.end(), 0.0f);
        std::fill(grad.output.begin(), grad.output.end(), 0.0f);
        grad.output_bias = 0;
      }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::size_t used = train_size / o.batch * o.batch;
    const double loss = validate();
    std::fprintf(stderr, "epoch %d: training loss %.6f, validation loss %.6f, rate %g, %.0f s\n", epoch,
                 train_loss / static_cast<double>(used), loss, rate, seconds);
    if (!o.sample_validation || loss < best_loss) {
      best_loss = loss;
      best = net;
      best_epoch = epoch;
    }
  }
  std::fprintf(stderr, "the network of epoch %d\n", best_epoch);
  const Quantized q = quantize(best);
  std::fprintf(stderr, "quantized network: validation loss %.6f\n", quantized_loss(q, records, train_size, o.lambda));
  if (!write_network(o.out, q)) {
    std::fprintf(stderr, "tarvok-train: cannot write %s\n", o.out.c_str());
    return 1;
  }
  std::fprintf(stderr, "wrote %s\n", o.out.c_str());
  return 0;
}
