#include "strong/strength.h"

#include <algorithm>
#include <array>
#include <cmath>


namespace tarvok::strong {


namespace {

// The ratings of the levels fitted to the results of matches, on a scale that
// puts Fairy-Max 5.0b at 10 s + 0.1 s a game at 2000 (see the README's table
// of strength-limit matches). Levels below 4 play no weaker than level 4.
struct EloPoint {
  int elo;
  double level;
};
constexpr std::array<EloPoint, 11> Measured{{
    {1190, 4},
    {1240, 6},
    {1480, 8},
    {1710, 9},
    {1850, 10},
    {1990, 11},
    {2240, 12},
    {2420, 13},
    {2590, 14},
    {2820, 15},
    {2900, 16},
}};

}  // namespace

int min_limit_elo() { return Measured.front().elo; }
int max_limit_elo() { return Measured.back().elo; }

double level_for_elo(int elo) {
  if (elo <= Measured.front().elo) return Measured.front().level;
  for (std::size_t i = 1; i < Measured.size(); ++i) {
    if (elo > Measured[i].elo) continue;
    const EloPoint& a = Measured[i - 1];
    const EloPoint& b = Measured[i];
    return a.level + (b.level - a.level) * (elo - a.elo) / (b.elo - a.elo);
  }
  return Measured.back().level;
}

StrengthLimit strength_limit(const StrengthSettings& settings) {
  const double level = settings.limit_strength ? level_for_elo(settings.limit_elo) : settings.skill_level;
  if (level >= MaxSkillLevel) return {};
  StrengthLimit limit;
  limit.active = true;
  // 64 nodes at level 0, doubling every one and a half levels.
  limit.nodes = static_cast<long long>(64.0 * std::pow(2.0, level / 1.5));
  limit.lines = 4;
  limit.margin = static_cast<int>(std::lround(std::max(0.0, 240.0 - 16.0 * level)));
  return limit;
}


}  // namespace tarvok::strong
