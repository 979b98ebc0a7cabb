/*
 * Connects the buttons of the bottom bar, the side bar and home to the screens and panels they
 * open. Plain routes are rows of a table that share one handler, while the chat, ranking and gem
 * beach have handlers of their own because they test or prepare something first. Some handlers
 * also leave a flag in the record for the home loop or the next screen to act on.
 */
#include "home/navigation.h"

#include "app/gem_meter.h"
#include "app/overlays.h"
#include "home/panels.h"

namespace solvane {
namespace {

constexpr Whole levelForChat = 5;

// The name of a button and that of the screen or panel it leads to.
struct Way {
  std::string_view button, target;
};

constexpr Way bottomBar[] = {
    {"homebt", "home"}, {"unitsbt", "units"}, {"gachabt", "gacha"}, {"playbt", "play"}, {"shopbt", "shop"}};

// The first take the place of the upgrade panel; the second open over it.
constexpr Way mainPanels[] = {{"goalsbt", "achievements"}, {"optionsbt", "optionsx"}, {"statsbt", "statsx"}};
constexpr Way notices[] = {{"newsbt", "news"}, {"premiumbt", "premiumshow"}};

}  // namespace

void Navigation::setUp() {
  setUpBottomBar();
  setUpSideBar();
  setUpHomeButtons();
}

void Navigation::setUpBottomBar() {
  // The handler keeps a reference to its row, which works because the tables live as long as the
  // program; a local table would leave it dangling.
  for (const Way& way : bottomBar) root["botbar"][way.button].onRelease([this, &way] { goByBottomBar(way.target); });
}

void Navigation::goByBottomBar(std::string_view label) {
  game.click();
  if (rec.mapx == Screen::home) {
    for (int k = 1; k <= partySize; ++k) root.nth("char", k)["char"].stopAt("rest");
  }
  // Only an entry from outside counts as entering, so pressing the button again within the shop
  // changes nothing here. Home's set-up puts the field back to outside.
  if (label == "shop" && rec.shopenter == ShopVisit::outside) {
    rec.musicplay = yes;
    rec.shopenter = ShopVisit::entering;
  }
  game.jump(label);
}

void Navigation::setUpSideBar() {
  const Clip bar = root["sidebar"];
  // Starts hidden on each visit; the goals step lights it again if a goal can be claimed.
  bar["blink"].hide();
  bar["chatbt"].onRelease([this] { chatbtzz(); });
  bar["rankbt"].onRelease([this] { rankbtxx(); });
  bar["gembeachbt"].onRelease([this] { gembeachbtx(); });
  for (const Way& way : mainPanels) {
    bar[way.button].onRelease([this, &way] {
      closeUpgradePanel(rec, root);
      openPanel(way.target);
    });
  }
  for (const Way& way : notices) bar[way.button].onRelease([this, &way] { openPanel(way.target); });
  bar["showbt"].onRelease([this] { fold("slim"); });
}

void Navigation::openPanel(std::string_view name) {
  game.click();
  root[name].open();
}

void Navigation::chatbtzz() {
  game.click();
  // Below level 5 only the error plays: the music flag, the fade and the jump are all left out, so
  // the player stays where they are.
  if (rec.levelnum < levelForChat) return root["chaterror"].playFrom("start");
  rec.musicplay = yes;
  fadeIn(root, Fade::slow);
  game.jump("chatroom");
}

void Navigation::rankbtxx() {
  game.click();
  rec.leaderboardpick = Board::highestLevels;
  closeUpgradePanel(rec, root);
  game.jump("ranking");
}

void Navigation::gembeachbtx() {
  game.click();
  // Tested before anything is closed, so with a meter that is not full the upgrade panel stays
  // open beneath the notice.
  if (!gemMeterFull(rec)) return root["nogems"].open();
  closeUpgradePanel(rec, root);
  openGemBeach(rec, root);
}

// Each layout places only the button that leads to the other.
void Navigation::fold(std::string_view layout) {
  game.click();
  const Clip bar = root["sidebar"];
  bar.stopAt(layout);
  // Both handlers are given after the layout has changed, because the button that leads back is
  // placed by that change. The side bar's set-up gives one to `showbt` alone.
  bar["showbt"].onRelease([this] { fold("slim"); });
  bar["showbt2"].onRelease([this] { fold("full"); });
}

void Navigation::setUpHomeButtons() {
  const Clip buttons = root["stuffs"];
  buttons["solvanebt"].onRelease([this] {
    game.click();
    rec.musicplay = yes;
    game.jump("solvane");
  });
  buttons["editbt"].onRelease([this] {
    openPanel("editbeachgo");
    // From now on the home loop redraws the decorations on every frame, so a change made in the
    // editor shows at once behind it.
    rec.editbeach = yes;
  });
  buttons["upgradebt"].onRelease([this] {
    openPanel("upgradego");
    // Makes the home loop write the upgrade texts on each frame. Home's set-up clears it on the
    // next visit.
    rec.upgrading = yes;
  });
}

}  // namespace solvane
