// The challenge select: 32 fights with fixed teams, four to a page. One starts from its row, once every unit of its
// team is owned.
#include <array>
#include <string>

#include "app/figure.h"
#include "app/overlays.h"
#include "app/party_panel.h"
#include "fightselect/fightselect.h"
#include "fightselect/story_chapters.h"

namespace solvane {
namespace {

// Reads the challenge table once at construction, then shows it a page at a time through the
// shared record. Handlers change the page or difficulty there and raise `updatestory`; the step
// `challoops` sees the flag and calls `redraw`, which copies the page's challenges into the
// per-row fields and has `showRow` draw them and mark which units are owned. A play button copies
// those same per-row fields into the fields of the single fight, so what starts is what the row
// showed. Arrays in the record count from 1, `challenges_` and `team` from 0.
struct Challenge {
  std::string title;
  std::array<Whole, partySize> team{};
  Whole size = 0;
};

class ChallengeSelect : public Feature {
public:
  explicit ChallengeSelect(Game& owner) : Feature(owner) {
    const Table& table = game.platform.assets.table("challenges");
    for (Whole number = 1; number <= challengeCount; ++number) {
      // Rows are found by the challenge's number written as text, not by their position in the
      // table.
      const std::size_t row = table.rowOf(std::to_string(number));
      Challenge& challenge = challenges_[number - 1];
      challenge.title = table.text(row, "title");
      for (int slot = 1; slot <= partySize; ++slot) {
        const Whole unit = table.whole(row, "unit" + std::to_string(slot));
        // Zero means an empty slot and is accepted anywhere but in slot 1, so a challenge has at
        // least one unit.
        if (unit < 0 || unit > unitCount || (slot == 1 && unit == 0)) table.fail(row, "no such unit");
        challenge.team[slot - 1] = unit;
        // Counts the filled slots: a team of units 5 and 9 with zeros elsewhere gets size 2.
        if (unit > 0) ++challenge.size;
      }
    }
    game.addScreen("challenge", Screen::challenge, [this] { setUp(); });
  }

private:
  void setUp() {
    enterMenu(root, Page::other, static_cast<Backdrop>(rec.storydifficulty));
    rec.maxstorypage = challengePages;
    // Makes the first run of `challoops` draw the page; without it the placeholders below would
    // stay.
    rec.updatestory = yes;
    rec.winner = no;

    root["cguidebt"].onRelease([this] {
      game.click();
      root["cguide"].open();
    });
    root["chalbackbt"].onRelease([this] {
      game.click();
      game.jump("play");
    });
    for (int row = 1; row <= challengesPerPage; ++row) {
      // `row` is captured by value because the handler runs long after the loop variable is gone.
      root.nth("playbt", row).onRelease([this, row] { cplaybtx(row); });
    }
    root["chalprevbt"].onRelease([this] { turnPage(-1); });
    root["chalnextbt"].onRelease([this] { turnPage(+1); });
    for (Whole difficulty = 1; difficulty <= 3; ++difficulty) {
      const Clip button = root["diffs"][difficultyButtons[difficulty - 1]];
      button.onRelease([this, difficulty] {
        if (rec.storydifficulty != difficulty) game.click();
        rec.storydifficulty = difficulty;
        rec.updatestory = yes;
      });
      // The one shown is only drawn again, as it was.
      button.pressableWhile([this, difficulty] { return rec.storydifficulty != difficulty; });
    }
    // With every mark at no, `teamOwned` refuses all rows, so a press before the first redraw
    // can't start a placeholder team.
    rec.unlockchar.fill(no);
    // Nothing is chosen yet: placeholders, until a play button hands a challenge over.
    rec.storytitle = "";
    rec.storylevel = rec.storyxp = 1;
    rec.cunit.fill(1);
    // Placeholders, until the first redraw.
    for (int row = 1; row <= challengesPerPage; ++row) {
      rec.playstageOf[row] = 1;
      rec.storytitleOf[row] = "";
      rec.storylevelOf[row] = row;
      rec.storyxpOf[row] = 11;
      rec.totalinbattleOf[row] = partySize;
    }
    for (int slot = 1; slot <= challengesPerPage * partySize; ++slot) rec.storyunit[slot] = slot;
    root["chalinfo"].addStep("challoops", [this] { challoops(); });
  }

  static constexpr std::string_view difficultyButtons[] = {"easybt", "hardbt", "lunaticbt"};

  void turnPage(Whole by) {
    game.click();
    // Pages wrap at both ends. With eight pages, going back from 1 gives (1 - 1 - 1 + 8) % 8 + 1 =
    // 8, and going on from 8 gives (8 - 1 + 1 + 8) % 8 + 1 = 1. Adding `challengePages` first
    // keeps the left side of % from going negative, which would give a page below 1.
    rec.storypage = (rec.storypage - 1 + by + challengePages) % challengePages + 1;
    rec.updatestory = yes;
  }

  void challoops() {
    if (rec.mapx != Screen::challenge) return;
    // The difficulty, 1 to 3, serves directly as the frame number.
    root["bgx"].stopAt(rec.storydifficulty);
    root["diffs"].stopAt(rec.storydifficulty);
    root["chalinfo"]["worldx"].setValues(rec.storypage, rec.maxstorypage);
    if (rec.updatestory == yes) redraw();
  }

  void redraw() {
    const Whole page = rec.storypage;
    for (int row = 1; row <= challengesPerPage; ++row) {
      // With four rows to a page, row 2 of page 3 is challenge 4 * 2 + 2 = 10.
      const Whole number = challengesPerPage * (page - 1) + row;
      // A number past either end gives a null pointer, and the row then gets an empty title, size
      // 0 and zero units instead of a read outside the array.
      const Challenge* challenge = number >= 1 && number <= challengeCount ? &challenges_[number - 1] : nullptr;
      rec.playstageOf[row] = number;
      rec.storytitleOf[row] = challenge != nullptr ? challenge->title : "";
      rec.totalinbattleOf[row] = challenge != nullptr ? challenge->size : 0;
      for (int slot = 1; slot <= partySize; ++slot) {
        // `storyunit` is one flat list from 1, a party's worth of slots per row: slot 1 of row 2
        // is at `partySize` + 1. `unlockchar` uses the same index.
        rec.storyunit[partySize * (row - 1) + slot] = challenge != nullptr ? challenge->team[slot - 1] : 0;
      }
    }
    // Pay depends on the page, the difficulty and `premium` but not on the row, so one result
    // serves the whole page.
    const StoryPay pay = challengePay(page, rec.storydifficulty, rec.premium);
    // Runs after the loop above because `showRow` takes its units and title from the record, not
    // from `challenges_`.
    for (int row = 1; row <= challengesPerPage; ++row) showRow(row, pay);
    rec.updatestory = no;
  }

  // Shows a row's team, marking the units not owned, and its level and XP.
  void showRow(int row, const StoryPay& pay) {
    const Clip box = root.nth("cbox", row);
    bool owned = true;
    for (int slot = 1; slot <= partySize; ++slot) {
      const int mark = partySize * (row - 1) + slot;
      const Whole unit = rec.storyunit[mark];
      const Clip shown = box.nth("s", slot);
      const Clip missing = box.nth("req", slot);
      // Slot 1 is left alone, since the constructor rejects a challenge without a first unit.
      if (slot > 1) shown.setVisible(unit >= 1);
      if (unit < 1) {
        missing.hide();
        // An empty slot counts as owned; otherwise `teamOwned` would refuse each team smaller than
        // a full party.
        rec.unlockchar[mark] = yes;
        continue;
      }
      const bool has = rec.owns(unit);
      missing.setVisible(!has);
      rec.unlockchar[mark] = has ? yes : no;
      // One missing unit keeps this false for the rest of the row, while the loop goes on so that
      // the remaining slots are still drawn and marked.
      owned = owned && has;
      drawUnitSlot(rec, shown, unit);
    }
    // Kept in the record as well as shown, because `cplaybtx` takes the fight's level and XP from
    // here.
    rec.storylevelOf[row] = pay.level;
    rec.storyxpOf[row] = pay.xp;
    box["titlex"].setText(rec.storytitleOf[row]);
    box["lvlx"].setText(std::to_string(pay.level));
    box["xpx"].setText(std::to_string(pay.xp));
    box["playbt"].stopAt(owned ? "ready" : "locked");
    // This `playbt` belongs to the root and takes the press; the one inside the box only shows the
    // ready or locked frame.
    root.nth("playbt", row).setVisible(owned);
  }

  // Relies on the marks `showRow` left at the last redraw and doesn't ask `owns` again.
  bool teamOwned(int row) const {
    for (int mark = partySize * (row - 1) + 1; mark <= partySize * row; ++mark) {
      if (rec.unlockchar[mark] != yes) return false;
    }
    return true;
  }

  void cplaybtx(int row) {
    if (!teamOwned(row)) return;
    game.click();
    rec.musicplay = yes;
    // Copies all slots, zeros included, so no unit of an earlier pick is left in `cunit`.
    for (int slot = 1; slot <= partySize; ++slot) rec.cunit[slot] = rec.storyunit[partySize * (row - 1) + slot];
    rec.playstage = rec.playstageOf[row];
    rec.storytitle = rec.storytitleOf[row];
    rec.storylevel = rec.storylevelOf[row];
    rec.storyxp = rec.storyxpOf[row];
    rec.totalinbattle = rec.totalinbattleOf[row];
    // Only easy goes by way of the cutscene; the other difficulties go straight to the battle.
    game.jump(rec.storydifficulty == Difficulty::easy ? "cutscene" : "storybattle");
  }

  std::array<Challenge, challengeCount> challenges_;
};

}  // namespace

void addChallengeSelect(Game& game) { game.add<ChallengeSelect>(); }

}  // namespace solvane
