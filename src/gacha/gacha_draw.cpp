// The draw screen: the pull is settled as the screen is entered, and then shown: the chest drops and opens, the
// balls come out and open, and the card presents each unit. Also the retry transit and the tutorial's free pull.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "app/figure.h"
#include "app/numbers.h"
#include "app/overlays.h"
#include "gacha/draw.h"
#include "gacha/gacha.h"
#include "gacha/prompts.h"
#include "gacha/reveal.h"

namespace solvane {
namespace {

constexpr int tenBalls = 10, starterUnits = 5;
constexpr Whole starterRarity = 1;  // the tutorial's starters come in the plainest balls
constexpr Whole firstOpening = 6, betweenOpenings = 31, autoGachaFrames = 60;
// Frames by which the fanfare is rehearsed ahead of the ball that brings it: fewer than the renderer keeps what a
// stand-in has shown.
constexpr Whole fanfareLead = 3;
constexpr Whole skippedFrame = 32;  // of `elevenpull`: every ball out and open
constexpr std::string_view endButtons[] = {"gachabackbt", "retrygachabt", "autogachabt"};
constexpr Whole goldRarity = 5, rainbowRarity = 6;
// From which a card shows the unit's portrait; below it, the unit's head in a medal.
constexpr Whole portraitRarity = goldRarity;

// A five- or six-star's entrance takes the whole screen: the label of `draw_fanfare` that plays it, or none.
std::optional<std::string_view> fanfareOf(Whole rarity) {
  if (rarity == rainbowRarity) return "rainbow";
  if (rarity == goldRarity) return "gold";
  return std::nullopt;
}

class GachaDraw : public Feature {
public:
  explicit GachaDraw(Game& owner) : Feature(owner) {
    game.addScreen("gachaplay", Screen::gachaplay, [this] { setUp(); });
    game.addScreen("gacharetry", Screen::gacharetry, [this] { game.jump("gachaplay"); });
    game.addScreen("tutgacha", Screen::tutgacha, [this] { setUpTutorialDraw(); });

    game.onCue("retryConfirmOpens", [this](const Clip& dialog) { retryConfirmOpens(dialog); });
    game.onCue("chestLook", [this](const Clip& chest) {
      chest["chest"].stopAt(chestLookOf(rec.maxrarity));
      chest["lid"].stopAt(chestLookOf(rec.maxrarity));
    });
    game.onCue("chestWaits", [this](const Clip& chest) { chestWaits(chest); });
    game.onCue("chestOpened", [this](const Clip&) { chestOpened(); });
    game.onCue("ballsLanded", [this](const Clip&) { ballsLanded(); });
    game.onCue("singleBallOpened", [this](const Clip&) { rec.startopen = Reveal::singleOpened; });
    game.onCue("showcaseEnds", [this](const Clip&) {
      root["gachabackbta"].show();
      const Clip overlay = root["tutorialshow"];
      overlay.show();
      overlay.stopAt("t6");
    });
  }

private:
  void setUp() {
    fadeIn(root, Fade::quick);
    root["confirmgacha"].close();
    game.jukebox.changeTune(gachamusicx);
    showBackdrop(root, Backdrop::day);
    resetReveal();

    settlePull(rec, [this](Whole low, Whole high) { return game.roll(low, high); });
    showRetryGroup();
    showBalls();
    foreseeCard();
    if (rec.maxrarity == rainbowRarity) showBackdrop(root, Backdrop::sunset);  // the sky of a six-star

    root.addStep("gachaplayloop", [this] { gachaplayloop(); });
    attachButtons();
    rec.savegame = yes;
  }

  void resetReveal() {
    rec.skipgachago = rec.finishgacha = no;
    rec.autogachatimer = autoGachaFrames;
    rec.totaltaps = tenBalls;
    rec.starsound = OpeningSound::none;
    rec.openball.fill(no);
    rec.open = 1;
    rec.startopen = Reveal::waiting;
    rec.opentimer = firstOpening;
    for (std::string_view name : {"autogachabt", "fastbt", "gachabackbt", "skipbt", "retrygachabt"}) root[name].hide();
  }

  void showRetryGroup() {
    const Currency currency = pullKindOf(rec.gachapick).currency;
    const Clip group = root["retrygachabt"];
    group.stopAt(static_cast<Whole>(currency));
    const Whole left = balanceOf(rec, currency);
    const bool ticket = currency == Currency::fiveStarTickets || currency == Currency::sixStarTickets;
    const std::string text = left == 0 ? "0" : (ticket ? "x" : "") + addComma(left);
    group["moneyx"].setText(text);
    group["moneyx2"].setText(text);
  }

  void showBalls() {
    if (!isTenPull(rec.gachapick)) return dressBall(root["onepull"]["gachaball"], rec.catget, rec.catrarity);
    for (int k = 1; k <= tenBalls; ++k) dressBall(ball(k), rec.catgetOf[k], rec.catrarityOf[k]);
  }

  // The gacha always shows a unit in its own look.
  void dressBall(const Clip& ball, Whole unit, Whole rarity) {
    drawhead(ball["char"], headFrameOf(unit), rec.skintonex[unit]);
    ball["gachaball"].stopAt(rarity);
    ball["rarity"]["rarity"].stopAt(rarity);
  }

  Clip ball(Whole k) const { return root["elevenpull"].nth("gachaball", k); }

  void attachButtons() {
    root["autogachabt"].onRelease([this] { rec.autogacha = rec.autogacha == yes ? no : yes; });
    root["retrygachabt"]["retrybt"].onRelease([this] {
      game.click();
      offerPull(game, rec.gachapick);
    });
    root["fastbt"].onRelease([this] {
      game.click();
      if (rec.startopen == Reveal::opening) rec.opentimer = 0;
    });
    root["skipbt"].onRelease([this] { rec.skipgachago = yes; });
    for (int k = 1; k <= tenBalls; ++k) {
      ball(k)["balltap"].onRelease([this, k] {
        if (rec.startopen != Reveal::allOpen) return;
        rec.open = k + 1;
        root["showchar"].playFrom("start");
        celebrate(rec.catrarityOf[k]);
      });
    }
    root["gachabackbt"].onRelease([this] { gachabackbtx(); });
  }

  void retryConfirmOpens(const Clip& dialog) {
    writeConfirmTexts(rec, dialog);
    dialog["cancelbt"].onRelease([dialog] { dialog.close(); });
    dialog["gachabt"].onRelease([this, dialog] {
      dialog.close();
      repeatPull();
    });
  }

  void repeatPull() {
    rec.musicplay = no;
    root.removeStep("gachaloop");
    game.jump("gacharetry");
  }

  void gachabackbtx() {
    game.click();
    root.removeStep("gachaplayloop");
    rec.backx = Forward::gacha;
    fadeIn(root, Fade::medium);
    rec.musicplay = yes;
    game.jump("home");
  }

  // The chest takes one tap, and none once it is opening.
  void chestWaits(const Clip& chest) {
    const Clip tapper = chest["tapper"];
    tapper.onRelease([chest, tapper] {
      tapper.setTakesTaps(false);
      chest.playFrom("open");
    });
    if (rec.autogacha == yes) {
      tapper.setTakesTaps(false);
      chest.playFrom("open");
    }
  }

  void chestOpened() {
    if (rec.tutorial == Tutorial::running) return root["stars5"].playFrom("start");
    if (isTenPull(rec.gachapick)) return root["elevenpull"].playFrom("start");
    root["onepull"].stopAt("start");
  }

  void ballsLanded() {
    rec.startopen = Reveal::opening;
    root["fastbt"].show();
    if (rec.autogacha == yes) rec.skipgachago = yes;
  }

  void gachaplayloop() {
    if (rec.mapx != Screen::gachaplay) return;
    if (rec.skipgachago == yes) skip();
    if (rec.startopen == Reveal::singleOpened) showSingle();
    if (rec.startopen == Reveal::opening) openInTurn();
    if (rec.startopen == Reveal::allOpen) showBallOnCard(rec.open - 1);
    playOpeningSound();
    if (isTenPull(rec.gachapick) && rec.totaltaps == 0) {
      root["skipbt"].hide();
      finish();
      rec.totaltaps = -1;
    }
    if (rec.finishgacha == yes) runAutoGacha();
  }

  void skip() {
    game.click();
    root["fastbt"].hide();
    rec.startopen = Reveal::allOpen;
    rec.opentimer = 0;
    root["elevenpull"].stopAt(skippedFrame);
    root["skipbt"].hide();
    game.jukebox.play(openstarsfx);
    for (int k = 1; k <= tenBalls; ++k) {
      if (rec.openball[k] != no) continue;
      ball(k).playFrom("end");
      rec.openball[k] = yes;
    }
    rec.totaltaps = 0;
    rec.open = tenBalls + 1;
    foreseeCard();
    root["showchar"].playFrom("start");
    celebrate(rec.catrarityOf[tenBalls]);
    rec.skipgachago = no;
  }

  void showSingle() {
    root["showchar"].playFrom("start");
    celebrate(rec.catrarity);
    showOnCard(rec.catget, rec.catrarity, rec.catname, rec.newchar);
    root["nextcard"].foresee(false);
    rec.starsound = starSoundOf(rec.catrarity);
    finish();
    rec.startopen = Reveal::singleShown;
  }

  void openInTurn() {
    if (rec.open <= tenBalls && rec.opentimer == fanfareLead + 1) rehearseFanfare(rec.catrarityOf[rec.open]);
    if (--rec.opentimer >= 1 || rec.open > tenBalls) return;
    const Whole k = rec.open;
    if (k == 1) root["skipbt"].show();
    if (k == tenBalls) {
      root["fastbt"].hide();
      rec.startopen = Reveal::allOpen;
    }
    rec.starsound = starSoundOf(rec.catrarityOf[k]);
    ball(k).playFrom("end");
    rec.openball[k] = yes;
    --rec.totaltaps;
    ++rec.open;
    rec.opentimer = betweenOpenings;
    root["showchar"].playFrom("start");
    celebrate(rec.catrarityOf[k]);
    showBallOnCard(rec.open - 1);
    foreseeCard();
  }

  // The card of the unit shown next stands unseen, as the card is when it is first seen with a unit, so that its
  // pictures are ready by then.
  void foreseeCard() {
    const Clip card = root["nextcard"];
    const bool tenPull = isTenPull(rec.gachapick);
    const bool coming = !tenPull || rec.open <= tenBalls;
    card.foresee(coming);
    if (!coming) return;
    card.stopAt("seen");
    if (!tenPull) return showOnCard(card, nextFigure_, rec.catget, rec.catrarity, rec.catname, rec.newchar);
    const Whole k = rec.open;
    showOnCard(card, nextFigure_, rec.catgetOf[k], rec.catrarityOf[k], rec.catnameOf[k], rec.newcharOf[k]);
  }

  // The fanfare of the ball opened next plays unseen a few frames ahead of it, so that each of its pictures, many of
  // them large, is made by the time it shows.
  void rehearseFanfare(Whole rarity) {
    if (const auto label = fanfareOf(rarity)) root["nextfanfare"].playFrom(*label);
  }

  // Any rarity without a fanfare stops one that is still playing.
  void celebrate(Whole rarity) {
    const Clip fanfare = root["fanfare"];
    if (const auto label = fanfareOf(rarity)) return fanfare.playFrom(*label);
    fanfare.stopAt("none");
  }

  void showBallOnCard(Whole k) { showOnCard(rec.catgetOf[k], rec.catrarityOf[k], rec.catnameOf[k], rec.newcharOf[k]); }

  void showOnCard(Whole unit, Whole rarity, const Text& name, Whole isNew) {
    showOnCard(root["showchar"], cardFigure_, unit, rarity, name, isNew);
  }

  void showOnCard(const Clip& card, FigureParts& figure, Whole unit, Whole rarity, const Text& name, Whole isNew) {
    figure.draw(rec, card["char"], unit, defaultLook(rec, unit));
    card["rarityshow"].stopAt(rarity);
    card["charname"]["namex"].setText(name);
    const Clip mark = card["lbx"];
    mark.stopAt(isNew == yes ? "new" : "owned");
    const Whole gift = giftKindOf(rarity);
    mark["gifts"].stopAt(gift);
    mark["giftsx"].setValues(rec.gifts[gift]);
    const Clip portrait = card["portrait"];
    portrait.setVisible(rarity >= portraitRarity);
    if (rarity >= portraitRarity) portrait.stopAt(unit - firstPortraitUnit + 1);
    const Clip bust = card["bust"];
    bust.setVisible(rarity < portraitRarity);
    if (rarity < portraitRarity) {
      bust.stopAt(rarity);
      drawhead(bust, headFrameOf(unit), rec.skintonex[unit]);
    }
  }

  void playOpeningSound() {
    switch (std::exchange(rec.starsound, OpeningSound::none)) {
      case OpeningSound::common: return game.jukebox.play(openstarsfx);
      case OpeningSound::fiveStar: return game.jukebox.play(openstar5sfx);
      case OpeningSound::sixStar: return game.jukebox.play(openstar6sfx);
      default: return;
    }
  }

  void finish() {
    for (std::string_view name : endButtons) root[name].show();
    rec.finishgacha = yes;
  }

  // The bar shows the frames left; with auto-gacha on, it counts down and then repeats the pull, if it can be paid.
  void runAutoGacha() {
    const Clip button = root["autogachabt"];
    button["barx"].setScaleX(std::max<double>(0, static_cast<double>(rec.autogachatimer) / autoGachaFrames));
    if (rec.autogacha != yes) return button.stopAt("off");
    button.stopAt("on");
    if (--rec.autogachatimer >= 1) return;
    if (!canAfford(rec, rec.gachapick)) {
      rec.autogacha = no;
      return;
    }
    root["confirmgacha"].close();
    repeatPull();
  }

  // The free pull: it shows the five starter units, and changes nothing.
  void setUpTutorialDraw() {
    fadeIn(root, Fade::quick);
    showBackdrop(root, Backdrop::day);
    rec.maxrarity = 1;
    game.jukebox.changeTune(gachamusicx);
    root["gachabackbta"].hide();
    root["tutorialshow"].hide();
    const Clip showcase = root["stars5"];
    for (int k = 1; k <= starterUnits; ++k) {
      const Clip star = showcase.nth("star", k);
      star["rarity"].stopAt(starterRarity);
      star["gachaball"].stopAt(starterRarity);
      drawhead(star["char"], headFrameOf(k), rec.skintonex[k]);
    }
    root["gachabackbta"].onRelease([this] {
      game.click();
      rec.backx = Forward::none;
      rec.tutorialx = TutorialStep::backFromGacha;
      fadeIn(root, Fade::medium);
      rec.musicplay = yes;
      game.jump("home");
    });
  }

  FigureParts cardFigure_, nextFigure_;
};

}  // namespace

void addGachaDraw(Game& game) { game.add<GachaDraw>(); }

}  // namespace solvane
