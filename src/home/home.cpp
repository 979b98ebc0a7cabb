/*
 * Sets up home on each arrival and then drives it frame by frame. Set-up resets the flags of the
 * last visit, offers news and rating, prepares the walkers, video and navigation, and finally may
 * send the player straight on to another screen. Four steps on the root then keep the top bar,
 * goals, levels and home itself current. Panels and other screens talk to these steps through
 * fields of the record: they raise a flag such as `upgrading` or `openachievements`, and the loop
 * acts on it at home.
 */
#include "home/home.h"

#include <utility>

#include "app/gem_meter.h"
#include "app/overlays.h"
#include "app/tutorial.h"
#include "home/achievements.h"
#include "home/navigation.h"
#include "home/panels.h"
#include "home/progression.h"
#include "home/rewarded_video.h"
#include "home/top_bar.h"
#include "home/walkers.h"
#include "settings.h"

namespace solvane {
namespace {

// Raising this shows the news again to players who ticked it away: a `closenews` of 5 is enough
// for edition 5, but falls short of edition 6.
constexpr Whole newsEdition = 5;
constexpr Whole levelForRating = 2;

// The children of `bgitems`, in the order of the decoration slots.
constexpr std::string_view decorationSlots[] = {"weapon", "surfboard", "decor", "ball", "melon", "tube"};

// The menu of each `gamemode`.
constexpr std::string_view modeMenus[] = {"quest", "minigames", "parade", "story", "challenge"};

class Home : public Feature {
public:
  explicit Home(Game& owner) : Feature(owner) {
    game.addScreen("home", Screen::home, [this] { setUp(); });
  }

private:
  // The levels are worked out only on the frames that follow, so the first entry of a run still sees level 1.
  void setUp() {
    enterMenu(root, Page::home);
    game.jukebox.changeTune(menux);
    resetFlags();
    countTotals(rec);
    offerNews();
    // Drawn once: a value of 2 or more is kept on later visits.
    if (rec.o19 < 2) rec.o19 = drawNineDigits(game.platform.random);
    offerRating();
    fixUpLoadedFields(rec);

    showDecorations();
    walkers_.setUp();
    video_.setUp();
    navigation_.setUp();
    reportAchievements();
    continueTutorial();
    addSteps();

    // Left until the set-up is complete, because it may jump away. A prize then stays waiting for
    // the next visit, whereas the autosave is made either way.
    if (!forward()) video_.openWaitingPrize();
    autosave();
  }

  void resetFlags() {
    rec.upgrading = rec.editbeach = rec.firstgem = rec.openachievements = rec.doublegemad = no;
    rec.gembeachstage = GemRun::opened;
    rec.changeprize = no;
    rec.getreward = 1;
    rec.goldreward = rec.gemreward = 0;
    rec.backe = RankingReturn::home;
    rec.shopenter = ShopVisit::outside;
    // Asks formulax for one copy of the active squad into the party's fields.
    rec.updatetimer = 1;
    // levelloop takes one off on each frame it works, so the levels and stats are recomputed on
    // the coming frames and not during set-up.
    rec.updatelevel = Recompute::twice;
  }

  void offerNews() {
    rec.newsx = newsEdition;
    // Opens only if this edition has not been ticked away, the news has not been opened already,
    // and the tutorial is over.
    if (rec.closenews >= rec.newsx || rec.opennews != no || !rec.tutorialOver()) return;
    root["news"].open();
    rec.opennews = yes;
  }

  void offerRating() {
    if (rec.o8 > no) return;
    // The offer is made once, from level 2 on. It then stays at offered, and the prompt opens on
    // every visit until one of its buttons changes the state.
    if (rec.rater == Rating::idle && rec.levelnum >= levelForRating && rec.tutorialOver()) rec.rater = Rating::offered;
    if (rec.rater == Rating::offered) root["rategame"].open();
  }

  void showDecorations() {
    int slot = 0;
    // The slot is raised before it is used, as `decor` is read from 1: weapon shows slot 1 and
    // tube slot 6.
    for (std::string_view name : decorationSlots) root["bgitems"][name].stopAt(rec.decor[++slot]);
  }

  void reportAchievements() {
    const std::vector<bool> earned = achievementsEarned(rec);
    for (std::size_t i = 0; i < earned.size(); ++i) {
      // Everything earned is reported on each visit, not just what is new. The two lists are
      // matched by position, so their order must agree, and a missing id makes `at` throw.
      if (earned[i]) game.platform.gameServices().unlockAchievement(settings::achievementIds.at(i));
    }
  }

  void continueTutorial() {
    const Clip overlay = root["tutorialshow"];
    overlay.setVisible(rec.tutorial == Tutorial::running);
    // Tested first and returned from, so a player back from the gacha goes on with the tutorial
    // and the intro is not considered.
    if (rec.tutorialx == TutorialStep::backFromGacha) return turnTutorialTo(game, "t8", TutorialStep::homeAgain);
    if (rec.tutorialx != TutorialStep::notBegun || rec.tutorial != Tutorial::running) return;
    overlay.playFrom("intro");
    rec.tutorialx = TutorialStep::intro;
  }

  // They are never removed, and run on every screen.
  void addSteps() {
    root.addStep("loop", [this] { loop(); });
    root.addStep("formulax", [this] { topBar_.formulax(rec, root); });
    root.addStep("acheiveloop", [this] { acheiveloop(rec, root); });
    root.addStep("levelloop", [this] { levelloop(rec); });
  }

  // Sends the player on by `backx`, once this set-up has finished; false if they are to stay.
  bool forward() {
    // The field is cleared as it is read; otherwise the next return home would send the player
    // away again.
    switch (std::exchange(rec.backx, Forward::none)) {
      case Forward::gacha: game.jump("gacha"); return true;
      case Forward::modeMenu:
        // `gamemode` counts from 1, so 3 leads to parade at index 2. A value outside the list
        // keeps the player at home.
        if (rec.gamemode < 1 || rec.gamemode > std::ssize(modeMenus)) return false;
        game.jump(modeMenus[rec.gamemode - 1]);
        return true;
      case Forward::beachPlace:
        rec.musicplay = yes;
        game.jump("solvane");
        return true;
      case Forward::gemBeach:
        // The gem beach is not a jump made here, so this answers false even when it opens, and a
        // waiting prize may open as well.
        if (gemMeterFull(rec)) openGemBeach(rec, root);
        return false;
      default: return false;
    }
  }

  void autosave() {
    // Cleared even while the tutorial runs, when nothing is saved, so that visit's change of looks
    // does not ask for a save later.
    const bool looksChanged = std::exchange(rec.onunits, no) == yes;
    if (!rec.tutorialOver()) return;
    if (looksChanged) requestLookSave(rec);
    rec.savegame = yes;
  }

  // The home loop.
  void loop() {
    // The cooldown and the tap counts run down on every screen, so they come before the test for
    // home.
    video_.coolDown();
    walkers_.countDownTaps();
    if (rec.mapx != Screen::home) return;

    if (rec.doublegemad == yes) showInterstitial();
    video_.step();
    if (rec.editbeach >= yes) showDecorations();
    if (rec.upgrading == yes) writeUpgradeTexts(rec, root["upgradego"]);
    if (rec.openachievements == yes) showAchievements();
    showGemMeter(rec, root["sidebar"]["gemshow"]);
    walkers_.step();
  }

  // The price of the gem beach run's double reward.
  void showInterstitial() {
    // Cleared before the platform is looked at, so the request is used up even where no ad can be
    // shown.
    rec.doublegemad = no;
    if (rec.app != yes) return;
    raiseAdCover(game);
    game.platform.ads().showInterstitial(settings::interstitialUnit);
  }

  void showAchievements() {
    game.platform.gameServices().signIn();
    game.platform.gameServices().showAchievements();
    rec.openachievements = no;
  }

  TopBar topBar_;
  Walkers walkers_{game};
  RewardedVideo video_{game};
  Navigation navigation_{game};
};

}  // namespace

void addHome(Game& game) {
  game.add<Home>();
  addUpgradePanel(game);
  addStatsPanel(game);
  addGoalsPanel(game);
  addOptionsPanel(game);
  addNewsPanel(game);
  addCreditsPanel(game);
  addRatePrompt(game);
}

}  // namespace solvane
