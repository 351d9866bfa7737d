// A weaker strong style for players who want one: a skill level from 0 to 20
// (20 is the full strength), or an Elo rating that picks the level from the
// ratings that matches measured. A limited search stops after a node budget
// that grows with the level, searches several lines and, below the top
// levels, picks among them with a random margin that shrinks as the level rises.
#pragma once

namespace tarvok::strong {

inline constexpr int MaxSkillLevel = 20;
struct StrengthSettings {
  int skill_level = MaxSkillLevel;  // 0 to 20; 20 leaves the search unlimited
  bool limit_strength = false;      // UCI_LimitStrength: the Elo below chooses the level instead
  int limit_elo = 1500;             // UCI_Elo
};

// The range of ratings that the measured table covers.
int min_limit_elo();
int max_limit_elo();

// The level (0 to 20, with fractions) that plays at `elo` on the measured table.
double level_for_elo(int elo);

struct StrengthLimit {
  bool active = false;
  long long nodes = 0;  // the node budget of one move
  int lines = 1;        // the lines searched to choose from
  int margin = 0;       // centipawns of random credit given to each line
};

// The limit in force, from the settings.
StrengthLimit strength_limit(const StrengthSettings& settings);

}  // namespace tarvok::strong
