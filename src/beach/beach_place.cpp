// The beach place: a unit of the party, large, to be patted and given gifts until its affection reaches its cap.
// Presses only set fields; `solvaneloop` does the rest on the next frame, and `chatloop` picks the line after it.
#include <array>

#include "app/figure.h"
#include "app/numbers.h"
#include "app/overlays.h"
#include "app/roster.h"
#include "beach/affection.h"
#include "beach/beach.h"
#include "beach/talk_lines.h"

namespace solvane {
namespace {

// `solvaneloop` counts the timer down once a frame and stops at -1. `react` takes a press from 0
// down, so the buttons answer again 16 frames after a pat.
constexpr Whole patCooldown = 16, patRest = -1;
constexpr Whole notHeld = 9999;  // `usetimer` once a gift is let go
constexpr Whole patGain = 1;
constexpr Whole giftPopupAbove = 65;
// The gain popup's number: a pat's gain on frame 1, then the gain of each kind of gift.
constexpr Whole patGainShown = 1;
constexpr Whole giftGainShown(Whole kind) { return kind + 1; }

// The talk bubble stands this far above a figure's feet, by body size.
constexpr std::array<Real, 4> bubbleHeights{425, 400, 375, 350};

// The portrait and the small figure carry buttons of the same names, but each picture has its own
// sound and run. The face is set on the portrait alone.
struct ReactionButton {
  std::string_view name;
  Whole reaction;
  Effect portraitSound, figureSound;
  std::string_view figureRun, portraitRun;
  Face face;
};

// A figure has no secret run of its own, and shrugs it off with "shy".
constexpr ReactionButton reactionButtons[] = {
    {"happybt", Reaction::happy, solvanegoodsfx, solvanegoodsfx, "happy", "happy", Face::happy},
    {"shybt", Reaction::shy, solvanebestsfx, solvanebestsfx, "shy", "shy", Face::shy},
    {"madbt", Reaction::mad, solvanemadsfx, solvanemadsfx, "mad", "mad", Face::mad},
    {"okbt", Reaction::ok, solvaneokaysfx, solvaneokaysfx, "ok", "ok", Face::neutral},
    {"secrebt", Reaction::secret, solvanebestsfx, solvaneokaysfx, "shy", "secret", Face::shy},
};

// Indexed by kind - 1, so it needs one sound for each gift kind.
constexpr Effect giftSounds[] = {solvanemadsfx, solvaneokaysfx, solvanegoodsfx, solvanebestsfx, affcakesfx};

// An unknown code falls back to the "happy" entry, so callers get a button to play whatever
// `rec.reaction` holds.
const ReactionButton& buttonOf(Whole reaction) {
  for (const ReactionButton& button : reactionButtons) {
    if (button.reaction == reaction) return button;
  }
  return reactionButtons[0];
}

// A press on a reaction sets `startpat`, which becomes a pat on the next frame. A held gift sets
// `usegift`, from which `repeatGift` raises `givegift` at intervals, and `give` then spends one
// gift in the same frame.
class BeachPlace : public Feature {
public:
  explicit BeachPlace(Game& owner) : Feature(owner), talk_(game.platform.assets.table("talk")) {
    game.addScreen("solvane", Screen::solvane, [this] { setUp(); });
    game.onCue("maxAffectionReached", [this](const Clip&) { rec.savegame = yes; });
    game.onCue("openBeachGuide", [this](const Clip& panel) {
      game.closeOnRelease(panel["closebt"], panel);
      panel["guidechar"].playFrom("happy");
    });
  }

private:
  void setUp() {
    root["fademe"].playFrom(static_cast<Whole>(Fade::quick));
    showBackdrop(root, Backdrop::sunset);
    game.jukebox.changeTune(solvanemusicx);

    rec.solvanepick = rec.unitx[1];
    rec.solvaneselected = 1;
    rec.solvanepage = GiftBarPage::units;
    rec.reaction = Reaction::happy;
    // Holds just until the first `solvaneloop` puts the cap of the unit's rarity in its place; a
    // rarity without a cap leaves the value as it was.
    rec.maxaffection = 1000;
    rec.maxaffectiona = 9999;
    rec.chat = talk_.greeting();
    rec.chatlength = 1;
    // `usegift` and `givegift` hold a gift's kind plus one: 1 means none, and 4 means kind 3.
    rec.pattimer = rec.usegift = rec.usetimer = rec.givegift = 1;
    rec.startpat = no;
    // The starting places are kept because pats move the popup and figures move the bubble; gifts
    // to a portrait unit and `drawUnit` put them back.
    const Point popupAt = root["numshow"].position();
    rec.mainx = popupAt.x;
    rec.mainy = popupAt.y;
    rec.chaty = root["chatbox"].position().y;

    root.at("charchibi.hitbox").hide();
    // A pat puts the popup right under the pointer, where it would otherwise catch the next tap.
    root["numshow"].setTakesTaps(false);
    root.addStep("solvaneloop", [this] { solvaneloop(); });
    attachHandlers();
    root.addStep("chatloop", [this] { chatloop(); });
  }

  void attachHandlers() {
    const Clip bar = root["botui"];
    bar["backbt"].onPress([this] { backbtaa(); });
    bar["guidebt"].onRelease([this] {
      game.click();
      root["solvaneguide"].open();
    });
    bar["giftbt"].onPress([this] { giftbtx(); });
    for (int k = 1; k <= partySize; ++k) {
      const Clip cell = bar.nth("gbt", k);
      // The same five cells stand for units or gifts, so the page is read at the press and not
      // when the handler is attached.
      cell.onPress([this, k] { rec.solvanepage == GiftBarPage::units ? chooseUnit(k) : holdGift(k); });
      cell.onRelease([this] { letGoOfGift(); });
    }
    // Capturing the button by reference is sound because the table lives as long as the program;
    // `k` above is a loop variable and must be copied.
    for (const ReactionButton& button : reactionButtons) {
      root["portrait"]["portrait"][button.name].onPress([this, &button] { react(button, true); });
      root["charchibi"][button.name].onPress([this, &button] { react(button, false); });
    }
  }

  void backbtaa() {
    game.click();
    root["fademe"].playFrom(static_cast<Whole>(Fade::quick));
    root["portrait"].stopAt("still");
    rec.musicplay = yes;
    game.jump("home");
  }

  void giftbtx() {
    game.click();
    if (rec.solvanepage == GiftBarPage::units) {
      rec.solvanepage = GiftBarPage::gifts;
      return;
    }
    // A gift still held would go on being given while the cells already stand for units.
    letGoOfGift();
    rec.solvanepage = GiftBarPage::units;
  }

  void chooseUnit(int k) {
    // Pressing the chosen unit again must not cut short its animation or hide its bubble.
    if (rec.unitx[k] == rec.solvanepick) return;
    game.click();
    rec.solvanepick = rec.unitx[k];
    rec.solvaneselected = k;
    root.at("charchibi.char").playFrom("still");
    root["portrait"].playFrom("still");
    root["chatbox"].stopAt("hidden");
    root["numshow"].stopAt("hidden");
  }

  bool showsPortrait() const { return rec.solvanepick >= firstPortraitUnit; }
  // A reference, so that `pat` and `give` write straight into the record of the chosen unit.
  Whole& affection() { return rec.c[rec.solvanepick]; }
  bool belowCap() { return affection() < rec.maxaffection; }

  void react(const ReactionButton& button, bool onPortrait) {
    // Drops a press on the picture that is not in use, during the cooldown, or with no pats left.
    // The sound plays at once, while the gain waits for the next frame.
    if (onPortrait != showsPortrait() || rec.pattimer >= 1 || rec.pats < 1) return;
    game.jukebox.play(onPortrait ? button.portraitSound : button.figureSound);
    rec.reaction = button.reaction;
    rec.startpat = yes;
  }

  void holdGift(int kind) {
    if (rec.gifts[kind] < 1 || !belowCap()) return;
    rec.reaction = giftKind(kind).reaction;
    rec.usegift = kind + 1;
    // At 0 the first gift goes out on the next frame; the kind's interval counts only from then
    // on.
    rec.usetimer = 0;
  }

  void letGoOfGift() {
    rec.usegift = 1;
    rec.usetimer = notHeld;
  }

  // The order matters: the cap is refreshed before anything is compared with it, the cooldown runs
  // before a new pat restarts it, and `repeatGift` comes before `give` so that a gift falling due
  // is given in the same frame.
  void solvaneloop() {
    if (rec.mapx != Screen::solvane) return;
    showBonus();
    showBar();
    drawUnit();
    if (const auto cap = affectionCapOf(rec.rarity[rec.solvanepick])) rec.maxaffection = *cap;
    if (affection() > rec.maxaffection) affection() = rec.maxaffection;
    showMeters();
    if (rec.pattimer > patRest) --rec.pattimer;
    if (rec.startpat == yes) pat();
    if (rec.usegift >= 2 && rec.usegift <= giftKinds + 1) repeatGift(rec.usegift - 1);
    if (rec.givegift >= 2 && rec.givegift <= giftKinds + 1) give(rec.givegift - 1);
    // `chatloop` runs after this step, so the bubble shows the line picked at the end of the frame
    // before.
    const Clip bubble = root.at("chatbox.chatbox");
    bubble.stopAt(rec.chatlength);
    bubble["chatx"].setText(rec.chat);
  }

  void showBonus() {
    rec.maxaffectiona = bandOf(rec.solvanepick).affectionCap;
    root["statsb"].setValues(affectionPercentText(rec.solvanepick, affection()));
  }

  void showBar() {
    const Clip bar = root["botui"];
    bar.stopAt(rec.solvanepage);
    bar["giftbt"].stopAt(rec.solvanepage);
    if (rec.solvanepage == GiftBarPage::units) {
      bar["selectedx"].stopAt(rec.solvaneselected);
      for (int k = 1; k <= partySize; ++k) {
        const Whole unit = rec.unitx[k];
        const Clip cell = bar.nth("s", k);
        drawhead(cell, headFrameOf(unit), rec.skintone[unit]);
        cell["lvl"].setValues(rec.petlv[unit]);
        cell["elementx"].stopAt(rec.element[unit]);
      }
      return;
    }
    for (int kind = 1; kind <= giftKinds; ++kind) bar.nth("gifts", kind).setValues(rec.gifts[kind]);
  }

  void drawUnit() {
    const Whole unit = rec.solvanepick;
    const Clip figure = root["charchibi"], portrait = root["portrait"], bubble = root["chatbox"];
    figure.setVisible(!showsPortrait());
    portrait.setVisible(showsPortrait());
    if (showsPortrait()) {
      portrait["portrait"].stopAt(unit - firstPortraitUnit + 1);
      // A figure of another size may have moved the bubble, so it goes back to the height noted in
      // `setUp`.
      bubble.moveTo({bubble.position().x, rec.chaty});
      return;
    }
    // The clamp keeps the index inside `bubbleHeights`: size 3 puts the bubble 375 above the feet,
    // and a size of 0 counts as 1.
    const Whole size = std::clamp<Whole>(rec.size[unit], 1, 4);
    bubble.moveTo({bubble.position().x, figure.position().y - bubbleHeights[size - 1]});
    drawfigure(rec, figure, unit, chosenLook(rec, unit));
    figure["secrebt"].stopAt(unit);
  }

  void showMeters() {
    const Clip pats = root["pathand"], heart = root["heartshow"];
    pats["patsx"].setText(std::to_string(rec.pats));
    pats["pathand"].setScaleY(fractionOf(rec.pats, maxPatsShown));
    heart["heartx"].setScaleY(fractionOf(affection(), rec.maxaffection));
    heart["t1"].setText(std::to_string(affection()));
    heart["t2"].setText(std::to_string(rec.maxaffection));
  }

  void pat() {
    rec.pattimer = patCooldown;
    if (rec.pats < 1) return;
    const ReactionButton& button = buttonOf(rec.reaction);
    express(button);
    // At the cap the unit still reacts and talks, but the pat gains nothing and is not used up.
    if (belowCap()) {
      affection() += patGain;
      // The affection was below the cap a line ago, so this plays just for the pat that reaches
      // it.
      if (!belowCap()) root["maxaff"].playFrom("start");
      const Clip popup = root["numshow"];
      popup.moveTo(game.platform.stage.pointer());
      popup.playFrom("start");
      popup["numx"].stopAt(patGainShown);
      --rec.pats;
    }
    root["chatbox"].playFrom("start");
    rec.startpat = no;
  }

  void express(const ReactionButton& button) {
    if (showsPortrait()) {
      root["portrait"].playFrom(button.portraitRun);
      root.at("portrait.portrait.portrait").stopAt(static_cast<Whole>(button.face));
    } else {
      root.at("charchibi.char").playFrom(button.figureRun);
    }
  }

  void repeatGift(Whole kind) {
    // Checked again on each frame, so a held gift stops by itself when the stock runs out or the
    // cap is reached.
    if (rec.gifts[kind] < 1 || !belowCap()) return;
    // Kind 1 has an interval of 5: after a gift the timer reads 4, 3, 2, 1 on the next frames and
    // lets another through on the fifth.
    if (--rec.usetimer >= 1) return;
    game.jukebox.play(giftSounds[kind - 1]);
    rec.givegift = kind + 1;
    rec.usetimer = giftKind(kind).every;
  }

  void give(Whole kind) {
    if (belowCap()) {
      // What goes over the cap is lost: at 95 under a cap of 100, a gift worth 20 adds 5 and is
      // still used up.
      affection() = std::min(affection() + giftKind(kind).affection, rec.maxaffection);
      if (!belowCap()) root["maxaff"].playFrom("start");
    }
    root["botui"].nth("useitem", kind).playFrom("start");
    const Clip popup = root["numshow"], bubble = root["chatbox"];
    if (showsPortrait()) {
      popup.moveTo({rec.mainx, rec.mainy});
    } else {
      popup.moveTo({root["charchibi"].position().x, bubble.position().y - giftPopupAbove});
    }
    express(buttonOf(giftKind(kind).reaction));
    popup.playFrom("start");
    popup["numx"].stopAt(giftGainShown(kind));
    bubble.playFrom("start");
    --rec.gifts[kind];
    // Back to none, or the same gift would be given again on the next frame.
    rec.givegift = 1;
  }

  void chatloop() {
    if (rec.mapx != Screen::solvane) return;
    // A unit with no line for this reaction keeps the text and bubble size already set.
    if (const auto line = talk_.lineOf(rec.solvanepick, rec.reaction)) {
      rec.chatlength = line->bubble;
      rec.chat = line->text;
    }
  }

  static constexpr Whole maxPatsShown = 10;

  TalkLines talk_;
};

}  // namespace

void addBeachPlace(Game& game) { game.add<BeachPlace>(); }

}  // namespace solvane
