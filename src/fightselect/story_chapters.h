// The story's 125 stages in 25 chapters of five, and what each pays on each difficulty.
#pragma once

#include "state/progress.h"
#include "state/record.h"
#include "state/saturating.h"

namespace solvane {

inline constexpr Whole chapterCount = 25, stagesPerChapter = 5, lastStoryStage = 125;

// The chapter that holds the next stage to clear, for a progress counter of 1 to 126.
constexpr Whole chapterOfProgress(Whole counter) {
  const Whole chapter = saturatingSum(counter, stagesPerChapter - 1) / stagesPerChapter;
  return chapter < 1 ? 1 : chapter > chapterCount ? chapterCount : chapter;
}

constexpr Whole stageOfRow(Whole chapter, Whole row) { return stagesPerChapter * (chapter - 1) + row; }

// The chapter's backdrop, and the element of its enemies; four boss stages bring an element of their own.
constexpr Whole chapterBackdrop(Whole chapter) { return (chapter - 1) % 5 + 1; }
constexpr Whole storyElement(Whole stage) {
  switch (stage) {
    case 50: return 3;
    case 75: return 2;
    case 100: return 1;
    case 125: return 4;
    default: return chapterBackdrop((stage - 1) / stagesPerChapter + 1);
  }
}

// Every fifth stage is a boss, alone in a single wave.
constexpr Whole storyWaves(Whole row) { return row == stagesPerChapter ? 1 : 3; }

struct StoryPay {
  Whole level, xp, shells;
};

// By `storydifficulty`: 1 easy, 2 hard, 3 lunatic.
constexpr StoryPay storyPay(Whole stage, Whole difficulty, Whole premium) {
  switch (difficulty) {
    case Difficulty::hard:
      return {2 * stage + 48, saturatingProduct(3 * stage + 47, premium), saturatingProduct(2 * stage + 18, premium)};
    case Difficulty::lunatic:
      return {5 * stage + 195, saturatingProduct(5 * stage + 95, premium), saturatingProduct(3 * stage + 27, premium)};
    default: return {stage, saturatingProduct(stage + 4, premium), saturatingProduct(stage + 9, premium)};
  }
}

// The challenges: eight pages of four, whose enemies' level and XP go by the page.
inline constexpr Whole challengeCount = 32, challengesPerPage = 4, challengePages = 8;

constexpr StoryPay challengePay(Whole page, Whole difficulty, Whole premium) {
  switch (difficulty) {
    case Difficulty::hard: return {2 * page + 73, saturatingProduct(premium, 3 * page + 147), 0};
    case Difficulty::lunatic: return {5 * page + 195, saturatingProduct(premium, 5 * page + 295), 0};
    default: return {page, saturatingProduct(premium, 2 * page + 48), 0};
  }
}

}  // namespace solvane
