// The story select: 25 chapters of five stages on three difficulties. A stage opens once the one before it is cleared,
// a chapter once the last stage of the one before it is; after a win, the next stage starts from here by itself.
#include <algorithm>
#include <array>
#include <string>

#include "app/overlays.h"
#include "fightselect/fightselect.h"
#include "fightselect/story_chapters.h"
#include "state/saturating.h"

namespace solvane {
namespace {

// The frames of `chapterlocked.chapterx`.
enum class Refusal { chapterNotCleared = 1, difficultyLocked = 2, lastChapter = 3 };

// Runs the screen from two choices in the record, `storychapter` and `storydifficulty`. The
// buttons change only those or take a row; the storyloops step then works out titles, locks, pay
// and pictures from them, so no handler redraws anything. Fights start from that step too, once
// `gotobattle` is set, whether the player chose the row or a win moved on to it.
class StorySelect : public Feature {
public:
  // Titles are read once and looked up by number, so the order of the tables' rows does not
  // matter.
  explicit StorySelect(Game& owner) : Feature(owner) {
    const Table& chapters = game.platform.assets.table("chapters");
    for (Whole chapter = 1; chapter <= chapterCount; ++chapter) {
      chapterTitles_[chapter - 1] = chapters.text(chapters.rowOf(std::to_string(chapter)), "title");
    }
    const Table& stages = game.platform.assets.table("story_stages");
    for (Whole stage = 1; stage <= lastStoryStage; ++stage) {
      stageTitles_[stage - 1] = stages.text(stages.rowOf(std::to_string(stage)), "title");
    }
    game.addScreen("story", Screen::story, [this] { setUp(); });
  }

private:
  void setUp() {
    enterMenu(root, Page::other, static_cast<Backdrop>(rec.storydifficulty));
    rec.totalinbattle = partySize;
    rec.maxchapter = chapterCount;
    rec.winner = no;
    rec.gotobattle = no;  // a start asked for elsewhere is not this screen's
    rec.o28 == yes ? root["setname"].close() : root["setname"].open();

    // Placeholders until the screen has run: storyloops overwrites the row values on its first
    // full pass, and takeRow fills the single ones when a row is chosen.
    rec.storytitle = "";
    rec.storylevel = rec.storyxp = rec.waveshow = rec.elementshow = 1;
    for (int k = 1; k <= stagesPerChapter; ++k) {
      rec.storytitleOf[k] = "";
      rec.storylevelOf[k] = std::min(k, 4);
      rec.storyxpOf[k] = saturatingProduct(11, rec.premium);
      rec.amountshow[k] = rec.premium;
      rec.waveshowOf[k] = rec.elementshowOf[k] = 1;
    }
    rec.storycheck = no;

    const Clip box = root["storybox"];
    root["storybackbt"].onRelease([this] {
      game.click();
      game.jump("play");
    });
    box["leftbt"].onRelease([this] { leftbtf(); });
    box["rightbt"].onRelease([this] { rightbtf(); });
    for (Whole difficulty = 1; difficulty <= 3; ++difficulty) {
      const Clip button = box["diffs"][difficultyButtons[difficulty - 1]];
      // The difficulty is captured by value, because the loop variable is gone by the time the
      // button is pressed.
      button.onRelease([this, difficulty] { chooseDifficulty(difficulty); });
      button.pressableWhile([this, difficulty] { return rec.storydifficulty != difficulty; });
    }
    for (int k = 1; k <= stagesPerChapter; ++k) {
      const Clip button = box.nth("story", k)["playbt"];
      button.onRelease([this, k] { playbtx(k); });
      button.pressableWhile([this, k] { return rec.access[k] == yes; });  // a locked row does nothing
    }

    rec.chaptertitle = "";
    // All rows stay shut until storyloops has compared them with the player's progress.
    rec.access.fill(no);
    // A normal visit opens at the chapter of the next stage to clear. After a win the chapter must
    // stay as it was, since advance counts on from it and from `pickchstage`.
    if (rec.nextstagego == no) rec.storychapter = chapterOfProgress(storyProgress(rec, rec.storydifficulty));
    if (rec.nextstagego == yes) advance();
    root["storybackbt"].addStep("storyloops", [this] { storyloops(); });
  }

  static constexpr std::string_view difficultyButtons[] = {"easybt", "hardbt", "lunaticbt"};

  // After a won stage: the next row, or the first of the next chapter. After the last stage there is nothing to start.
  void advance() {
    // From row 2 of a chapter this goes to row 3. Past this test the row is the fifth, so either
    // the story is over or a new chapter begins: stage 15 leads to row 1 of chapter 4, stage 16.
    if (rec.pickchstage < stagesPerChapter) {
      ++rec.pickchstage;
      return;
    }
    if (rec.playstage == lastStoryStage) {
      rec.backx = Forward::modeMenu;
      game.jump("home");
      // Both flags must go, because setUp still adds the storyloops step after this returns, and
      // either one would make that step start a fight.
      rec.gotobattle = rec.nextstagego = no;
      root["nextarena"].stopAt("off");
      fadeIn(root, Fade::slow);
      return;
    }
    rec.pickchstage = 1;
    ++rec.storychapter;
  }

  void storyloops() {
    if (rec.mapx != Screen::story) return;
    const Clip box = root["storybox"];
    const Whole chapter = rec.storychapter;
    box["bgx"].stopAt(chapterBackdrop(chapter));
    box["fbg"].stopAt(chapterBackdrop(chapter));
    // The clamp keeps the index within the 25 titles even if the record holds a chapter outside
    // them.
    rec.chaptertitle = chapterTitles_.at(static_cast<std::size_t>(std::clamp<Whole>(chapter, 1, chapterCount) - 1));
    for (int k = 1; k <= stagesPerChapter; ++k) {
      const Whole stage = stageOfRow(chapter, k);
      rec.playstageOf[k] = stage;
      rec.storytitleOf[k] = stage >= 1 && stage <= lastStoryStage ? stageTitles_[stage - 1] : "";
      rec.elementshowOf[k] = storyElement(stage);
    }

    // The counter is the next stage to clear, so a stage is open when the counter has reached it.
    // With a counter of 7, chapter 2 shows stages 6 and 7 open and 8 to 10 locked.
    const Whole counter = storyProgress(rec, rec.storydifficulty);
    for (int k = 1; k <= stagesPerChapter; ++k) {
      const bool open = counter >= rec.playstageOf[k];
      box.nth("story", k)["lockx"].stopAt(open ? "open" : "locked");
      rec.access[k] = open ? yes : no;
    }
    // Strictly greater: a counter of 10 only opens stage 10, and 11 means that it is cleared and
    // the right button may leave chapter 2.
    rec.storycheck = counter > rec.playstageOf[stagesPerChapter] ? yes : no;

    for (int k = 1; k <= stagesPerChapter; ++k) {
      // On hard, stage 7 gives level 62, and 68 XP and 32 shells before `premium`.
      const StoryPay pay = storyPay(rec.playstageOf[k], rec.storydifficulty, rec.premium);
      rec.waveshowOf[k] = storyWaves(k);
      rec.storylevelOf[k] = pay.level;
      rec.storyxpOf[k] = pay.xp;
      rec.amountshow[k] = pay.shells;
    }

    root["bgx"].stopAt(rec.storydifficulty);
    box["diffs"].stopAt(rec.storydifficulty);
    box["chapterx"].setValues(chapter);
    box["titlex"].setText(rec.chaptertitle);
    box["portrait"].stopAt(chapter);
    for (int k = 1; k <= stagesPerChapter; ++k) {
      const Clip row = box.nth("story", k);
      row["portrait"].stopAt(chapter);
      row["chapterx"].setValues(chapter, k);
      row["levelx"].setValues(rec.storylevelOf[k]);
      row["xpx"].setValues(rec.storyxpOf[k]);
      row["titlex"].setText(rec.storytitleOf[k]);
    }

    // This has to follow the loops above: takeRow copies the row arrays, which hold the new
    // chapter's values only once this pass has filled them.
    if (rec.nextstagego == yes) {
      takeRow(rec.pickchstage);
      rec.gotobattle = yes;
    }
    // playbtx does not set this flag; it only takes the row and opens `storyshow`.
    if (rec.gotobattle == yes) startFight();
  }

  void takeRow(Whole k) {
    rec.playstage = rec.playstageOf[k];
    rec.storytitle = rec.storytitleOf[k];
    rec.storylevel = rec.storylevelOf[k];
    rec.storyxp = rec.storyxpOf[k];
    rec.amount = rec.amountshow[k];
    rec.waveshow = rec.waveshowOf[k];
    rec.elementshow = rec.elementshowOf[k];
  }

  void startFight() {
    rec.musicplay = yes;
    game.jump(rec.storydifficulty == Difficulty::easy ? "cutscene" : "storybattle");
    // Cleared so that another pass of storyloops does not start the same fight again.
    rec.nextstagego = rec.gotobattle = no;
  }

  void playbtx(int k) {
    if (rec.access[k] != yes) return;
    game.click();
    takeRow(k);
    // Kept for advance, which goes on from this row after a win.
    rec.pickchstage = k;
    root["storyshow"].open();
  }

  void chooseDifficulty(Whole difficulty) {
    if (rec.storydifficulty == difficulty) return;
    game.click();
    // Hard opens with the first chapter of easy, lunatic with the first of hard.
    if (difficulty > 1 && storyProgress(rec, difficulty - 1) <= stagesPerChapter) {
      // A counter of 5 on the easier difficulty still has stage 5 to clear and is refused; 6 is
      // enough. The choice made before stays in place.
      return refuse(Refusal::difficultyLocked);
    }
    rec.storydifficulty = difficulty;
    // The chapter of the old difficulty may be locked here, so the view moves to this one's next
    // stage. With all cleared, 126 would give chapter 26 and is held at 25.
    rec.storychapter = chapterOfProgress(storyProgress(rec, difficulty));
  }

  void leftbtf() {
    game.click();
    if (rec.storychapter > 1) --rec.storychapter;
  }

  void rightbtf() {
    game.click();
    // Tested before `storycheck`, since a cleared last chapter would pass that test and move on to
    // a chapter 26.
    if (rec.storychapter >= rec.maxchapter) return refuse(Refusal::lastChapter);
    if (rec.storycheck != yes) return refuse(Refusal::chapterNotCleared);
    ++rec.storychapter;
  }

  void refuse(Refusal why) {
    const Clip notice = root["chapterlocked"];
    notice.playFrom("start");
    notice["chapterx"].stopAt(static_cast<Whole>(why));
  }

  std::array<std::string, chapterCount> chapterTitles_;
  std::array<std::string, lastStoryStage> stageTitles_;
};

}  // namespace

void addStorySelect(Game& game) { game.add<StorySelect>(); }

}  // namespace solvane
