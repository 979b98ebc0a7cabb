// The two account upgrades, each of which can rise as far as the account's level.
#include "app/unit_stats.h"
#include "home/panels.h"
#include "state/saturating.h"

namespace solvane {
namespace {

// The member pointers name the record's field for the level and for the currency that pays, so buy
// serves both rows without knowing which one it has.
struct Upgrade {
  std::string_view button, feedback, shortage;
  Whole Record::*level;
  Whole Record::*balance;
  Whole price;
};

constexpr Upgrade upgrades[] = {{"upgradebt1", "upgradex1", "shells", &Record::o6, &Record::gold, 10'000},
                                {"upgradebt2", "upgradex2", "gems", &Record::o7, &Record::o1, 10}};

// The bonus of so many levels, in percent to a tenth.
std::string bonusPercent(Whole levels) { return tenthsText(saturatingProduct(levels, bonusTenthsPerLevel)); }

class UpgradePanel : public Feature {
public:
  explicit UpgradePanel(Game& owner) : Feature(owner) {
    game.onCue("openUpgrades", [this](const Clip& panel) { setUp(panel); });
    game.onCue("upgradesClosed", [this](const Clip&) { rec.upgrading = no; });
  }

private:
  void setUp(const Clip& panel) {
    game.closeOnRelease(panel["closebt"], panel);
    panel["leadbt"].onRelease([this] { leadbtx(); });
    for (const Upgrade& upgrade : upgrades) {
      // The lambda holds a reference into the upgrades table, which lives as long as the program,
      // and its own feedback clip, looked up once at set-up.
      panel[upgrade.button].onRelease([this, &upgrade, feedback = panel[upgrade.feedback]] {
        game.click();
        feedback["upgradex"].stopAt(buy(upgrade));
        feedback.playFrom("start");
      });
    }
  }

  // Returns the label of the message to show.
  std::string_view buy(const Upgrade& upgrade) {
    // Both refusals come before any change to the record. A shortage is tested first, so a player
    // at the cap with too little to pay is told of the shortage.
    if (rec.*upgrade.balance < upgrade.price) return upgrade.shortage;
    if (rec.*upgrade.level >= rec.levelnum) return "capped";
    // With levelnum 12, a level of 11 can still be bought and becomes 12; the next try returns
    // "capped". A balance of exactly the price leaves 0.
    ++(rec.*upgrade.level);
    rec.*upgrade.balance -= upgrade.price;
    rec.updatelevel = Recompute::once;
    return "upgraded";
  }

  void leadbtx() {
    game.click();
    // The board is picked before the jump, so the choice is in the record when the ranking screen
    // is asked for.
    rec.leaderboardpick = Board::totalUnitStats;
    game.jump("ranking");
  }
};

}  // namespace

void addUpgradePanel(Game& game) { game.add<UpgradePanel>(); }

void closeUpgradePanel(Record& rec, const Clip& root) {
  rec.upgrading = no;
  root["upgradego"].close();
}

// Besides writing texts, this refreshes totalstats in the record, which the last line then shows.
void writeUpgradeTexts(Record& rec, const Clip& panel) {
  rec.totalstats = saturatingSum(rec.totalhp, rec.totalatk);
  panel["accountx"].setValues(rec.levelnum);
  panel["levelx"].setValues(bonusPercent(rec.levelnum));
  panel["shellx"].setValues(bonusPercent(rec.o6));
  panel["gemx"].setValues(bonusPercent(rec.o7));
  // The levels are added first and converted once: 12, 3 and 4 show the bonus of 19 levels.
  panel["totalx"].setValues(bonusPercent(saturatingSum(rec.levelnum, rec.o6, rec.o7)));
  panel["supgradex"].setValues(rec.o6, rec.levelnum);
  panel["gupgradex"].setValues(rec.o7, rec.levelnum);
  panel["totalstatsx"].setText(addComma(rec.totalstats));
}

}  // namespace solvane
