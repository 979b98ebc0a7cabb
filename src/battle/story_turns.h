// The rules of the story battle's turns that need no screen: who may act, who acts next, and whom a blow finds.
#pragma once

#include "state/record.h"

namespace solvane {

// `turn`: the player chooses; an own action starts, then runs; the enemies take their turns one by one, each
// having its target chosen and then acting.
namespace Turn {
inline constexpr Whole choosing = 1, ownStarts = 2, ownActs = 3, enemyPhase = 4, enemyAims = 5, enemyActs = 6;
}

// `useskill`
namespace Move {
inline constexpr Whole attack = 1, skill = 2;
}

// `skillx`
namespace Skill {
inline constexpr Whole single = 1, everyone = 2, heal = 3, healAll = 4;
}

// `aoeattack`: where the acting enemy stands.
namespace Stance {
inline constexpr Whole atTarget = 1, middle = 2;
}

// What `gethit` holds when a blow lands on every standing fighter of the other side.
inline constexpr Whole onEveryone = 3;

// An enemy that has fallen never comes round again.
inline constexpr Whole fallenTurns = 9;

// The middle of the field, and of the enemy line, where a boss stands.
inline constexpr int middleSlot = 3;

bool canUseSkill(const Record& rec, int k);

// What auto mode does: the first skill that can be used, or else the first attack. 0 when nobody stands.
struct Choice {
  int slot;
  Whole action;
};
Choice autoChoice(const Record& rec);

// The first slot from `from` on, round to the one before it, that stands; or `fallback`.
int nextStanding(const Family<Whole, 1, 5>& alive, int from, int fallback);

// The first enemy whose counter has run out, or 0.
int enemyDue(const Record& rec);

// Stages whose lone enemy is a boss with a special attack; and how many own actions it then waits.
bool isBossStage(Whole stage);
Whole bossRest(Whole stage);

// On these stages the enemies' blows are rolled from 1 to 200 for a dodge and 1 to 20 for a critical hit.
bool hasFierceEnemies(const Record& rec);

// Of the stage's progress counters, the one of the difficulty fought.
Whole& storyProgress(Record& rec);

}  // namespace solvane
