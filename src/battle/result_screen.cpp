// The screen that ends every fight and mini-game. Its buttons only set `exitmap`; the fight's step does the leaving.
#include <utility>

#include <fmt/core.h>

#include "app/figure.h"
#include "app/gem_meter.h"
#include "app/numbers.h"
#include "app/party_panel.h"
#include "battle/battle.h"
#include "battle/rewards.h"
#include "state/saturating.h"

namespace solvane {
namespace {

// Serves both as the starting value of the countdown and as the full length of its bar, so the two
// stay in step.
constexpr Whole autoRetryFrames = 70;

// The forms of the title, by mode and outcome.
namespace Title {
constexpr int minigame = 1, storyWon = 2, storyLost = 3, challengeWon = 4, challengeLost = 5, stageWon = 6,
              stageLost = 7;
}

struct Lines {
  std::string win, loss;
};

void hideAll(const Clip& parent, std::initializer_list<std::string_view> names) {
  for (std::string_view name : names) parent[name].hide();
}

// With 30 gained of a span of 100, the text gives the 70 still needed.
void showXp(const Clip& bar, const Clip& needed, Whole gained, Whole span) {
  bar["xpbar"].setScaleX(fractionOf(gained, span));
  needed.setText(std::to_string(saturatingDifference(span, gained)));
}

// Built once, it reads its tables and then waits for the `openResult` cue. `screen_` is the clip
// of the latest opening, and the buttons and the auto-retry step work on that one.
class ResultScreen : public Feature {
public:
  explicit ResultScreen(Game& owner) : Feature(owner) {
    const Table& table = game.platform.assets.table("result_lines");
    for (int unit = 1; unit <= unitCount; ++unit) {
      const std::size_t row = table.rowOf(std::to_string(unit));
      lines_[unit] = {table.text(row, "win"), table.text(row, "loss")};
    }
    const Table& games = game.platform.assets.table("minigames");
    for (std::size_t row = 0; row < games.size(); ++row) minigameNames_.push_back(games.text(row, "title"));
    const Table& difficulties = game.platform.assets.table("difficulties");
    easyName_ = difficulties.text(difficulties.rowOf(std::to_string(Difficulty::easy)), "name");
    hardName_ = difficulties.text(difficulties.rowOf(std::to_string(Difficulty::hard)), "name");
    game.onCue("openResult", [this](const Clip& screen) { open(screen); });
  }

private:
  void open(const Clip& screen) {
    screen_ = screen;
    // Has to come before the rest, because `won` reads `winnerx`. The two names are emptied so
    // that a title never shows those of an earlier mini-game, and `closeMinigame` fills them
    // before `showOutcome` writes the title.
    rec.winnerx = rec.winner;
    rec.mininame = rec.difname = "";
    clearFight();
    rec.gamemode == Mode::minigame ? closeMinigame() : screen_["scoreboard"].hide();
    showOutcome();
    showTeam();
    showMeters();
    showSpeaker();
    offerExits();
    rec.savegame = yes;
  }

  bool won() const { return rec.winnerx == yes; }

  void clearFight() {
    if (rec.mapx == Screen::storybattle) return clearStoryFight();
    // A relay hides just the four shared clips below, a quest goes on to its slots, and a
    // mini-game is left to `closeMinigame`.
    if (rec.gamemode != Mode::quest && rec.gamemode != Mode::relay) return;
    hideAll(root, {"eneui", "myui", "char1", "echar1"});
    if (rec.gamemode != Mode::quest) return;
    hideAll(root, {"catselect", "arena"});
    for (int k = 1; k <= partySize; ++k) {
      for (std::string_view stem : {"char", "mybar"}) root.nth(stem, k).hide();
    }
    for (int j = 1; j <= maxOpponents; ++j) {
      for (std::string_view stem : {"echar", "ebar"}) root.nth(stem, j).hide();
    }
  }

  void clearStoryFight() {
    hideAll(root, {"eneui", "storyui", "wavesx", "autobt", "mesel", "arena", "summon", "summon2"});
    for (int k = 1; k <= partySize; ++k) {
      for (std::string_view stem : {"char", "echar", "mybar", "dmg"}) root.nth(stem, k).hide();
    }
  }

  void closeMinigame() {
    rec.battlestart = no;
    // The range test relies on the mini-game screens having consecutive numbers from `surf` to
    // `counter`.
    if (rec.mapx >= Screen::surf && rec.mapx <= Screen::counter) root["gameui"].hide();
    // `gamepick` counts from 1 and the list from 0. A pick outside the list leaves the name empty.
    if (rec.gamepick >= 1 && rec.gamepick <= std::ssize(minigameNames_))
      rec.mininame = minigameNames_[rec.gamepick - 1];
    rec.difname = playsHard(rec.difficulty) ? hardName_ : easyName_;

    const Clip board = screen_["scoreboard"];
    Whole& best = bestScore(rec);
    // The comparison must come before the best score is raised, or it could never be true. An
    // equal score is not a new best: 50 against 50 leaves the mark hidden.
    board["newhighscore"].setVisible(rec.miniscore > best);
    best = std::max(best, rec.miniscore);
    board["highscorex"].setValues(best);
    board["scorex"].setText(std::to_string(rec.miniscore));

    const int tier = rewardTier(rec);
    // Without a tier the clear is not counted; any tier from 1 up adds one to the count.
    if (tier == 0) return board["starx"].stopAt("none");
    board["starx"].stopAt(tier);
    addTo(rec.highscore[Score::minigameClears], 1);
  }

  void writeTitle(const Clip& title) const {
    switch (rec.gamemode) {
      case Mode::minigame: return title.setForm(Title::minigame, rec.mininame, rec.difname);
      case Mode::story: return title.setForm(won() ? Title::storyWon : Title::storyLost);
      case Mode::challenge: return title.setForm(won() ? Title::challengeWon : Title::challengeLost);
      default:
        return title.setForm(won() ? Title::stageWon : Title::stageLost, rec.gamemode == Mode::relay ? rec.o : rec.stg);
    }
  }

  bool paysGems() const {
    // A relay shows gems whatever its outcome, and a story stage only when `firstgem` is set.
    // Challenges and quests fall through to shells.
    if (rec.gamemode == Mode::minigame) return rec.prizegem == yes;
    return rec.gamemode == Mode::relay || (rec.gamemode == Mode::story && rec.firstgem == yes);
  }

  void showOutcome() {
    for (std::string_view name : {"bgg", "nextgacha"}) screen_[name].stopAt(won() ? "win" : "loss");
    writeTitle(screen_["stagex"]);
    screen_["gemthing"].stopAt(paysGems() ? "gem" : "shell");
    // After a loss the figures read 0, although `amount` and `xpp` keep their values in the
    // record.
    screen_["gemx"].setValues(won() ? rec.amount : 0);
    screen_["xpgainx"].setValues(won() ? rec.xpp : 0);
    screen_["lvlx"].setValues(rec.levelnum);
    screen_["levelup1"].setVisible(rec.levelme == yes);
    // The bar covers the present level alone: with `xp` 130, `xphigh` 100 and `xpneed` 50 it
    // stands at 30 of 50.
    showXp(screen_["xpbar"], screen_["xpx"], saturatingDifference(rec.xp, rec.xphigh), rec.xpneed);
  }

  void showTeam() {
    const Clip team = screen_["units"];
    team.setVisible(rec.gamemode != Mode::relay);
    screen_["unitsdont"].setVisible(rec.gamemode == Mode::relay);
    for (int k = 1; k <= partySize; ++k) {
      // Empty slots are passed over before `unitx` is read, so that no empty entry is used to look
      // up a unit.
      if (k > rec.totalinbattle) {
        for (std::string_view stem : {"rarity", "u", "xp"}) team.nth(stem, k).hide();
        continue;
      }
      const Whole unit = rec.unitx[k];
      const Clip box = team.nth("xp", k);
      team.nth("rarity", k).stopAt(rec.rarity[unit]);
      drawUnitSlot(rec, team.nth("u", k), unit);
      box["levelup"].setVisible(rec.levelpet[k] == yes);
      showXp(box["petxpbar"], box["petxpx"], saturatingDifference(rec.xpOf[unit], rec.xphighOf[unit]),
             rec.xpneedOf[unit]);
    }
  }

  void showMeters() {
    showGemMeter(rec, screen_["gemshow"]);
    screen_["gembeachbt"].setVisible(gemMeterFull(rec));
    screen_.at("pathand.patsx").setText(std::to_string(rec.pats));
    screen_.at("pathand.pathand").setScaleY(fractionOf(rec.pats, maxPats));
  }

  void showSpeaker() {
    // Needs a team of at least one. The number is drawn in a relay too, although `myunit` speaks
    // there.
    rec.pickunit = game.roll(1, rec.totalinbattle);
    const Whole speaker = rec.gamemode == Mode::relay ? rec.myunit : rec.unitx[rec.pickunit];
    const Clip figure = screen_["char"], portrait = screen_["portrait"];
    // Units from `firstPortraitUnit` up have a portrait and the others a drawn figure. Each branch
    // hides the clip that it does not use.
    if (speaker >= firstPortraitUnit) {
      drawportrait(portrait, speaker, won() ? Face::happy : Face::mad);
      figure.hide();
    } else {
      drawfigure(rec, figure, speaker, chosenLook(rec, speaker));
      figure["char"].playFrom(won() ? "happy" : "mad");
      portrait.hide();
    }
    screen_.at("chatbox.chatbox.chatx").setText(won() ? lines_[speaker].win : lines_[speaker].loss);
    if (rec.tutorial == Tutorial::running) hideAll(screen_, {"char", "chatbox"});
  }

  void offerExits() {
    // `firstgem` or a won relay takes the retry away, and `autoloopx` refuses the automatic one in
    // the same cases.
    if (rec.firstgem == yes || (rec.gamemode == Mode::relay && won())) {
      hideAll(screen_, {"retrybt", "retryaa"});
      closeUpExits();
    }
    if (rec.gamemode == Mode::minigame) hideAll(screen_, {"nextbt", "nextgacha", "nextnext"});
    exitOnRelease("arenabt", Exit::leave);
    exitOnRelease("retrybt", Exit::retry);
    // The same button leads on after a win and to the gacha after a loss, matching the frame that
    // `showOutcome` gave `nextgacha`.
    exitOnRelease("nextbt", won() ? Exit::nextStage : Exit::gacha);
    exitOnRelease("gembeachbt", Exit::gemBeach);
    exitOnRelease("pathand", Exit::beachPlace);

    rec.autotimer = autoRetryFrames;
    screen_["autobt"].hide();
    screen_["autobt"].onRelease([this] { rec.autoretry = rec.autoretry == yes ? no : yes; });
    if (rec.tutorial != Tutorial::running) screen_.addStep("autoloopx", [this] { autoloopx(); });
  }

  // Without a retry, the menu and next buttons close up round the middle of their row, the next button with its
  // caption and arrow, over the sand that a missing button leaves; the sand beside them would then peek out. The
  // auto-retry is never offered then, so the pats and the gem run above them close up into the same two columns.
  void closeUpExits() {
    for (const auto& [part, spot] : {std::pair{"pathand", "menuspot"}, std::pair{"gemrun", "nextspot"}}) {
      const Clip clip = screen_[part];
      // Only the column changes; each clip keeps its own height.
      clip.moveTo({screen_[spot].position().x, clip.position().y});
    }
    screen_["arenabt"].moveTo(screen_["menuspot"].position());
    // Both points are read before the loop, whose first turn moves `nextbt` itself. All three
    // parts then shift by one offset: with the button at x 300 and the spot at 200, a caption at
    // 320 goes to 220.
    const Point next = screen_["nextbt"].position(), spot = screen_["nextspot"].position();
    for (std::string_view part : {"nextbt", "nextgacha", "nextnext"}) {
      const Clip clip = screen_[part];
      const Point at = clip.position();
      clip.moveTo({at.x + spot.x - next.x, at.y + spot.y - next.y});
    }
    hideAll(screen_["bgg"], {"retrysand", "nextsand", "autosand"});
  }

  void exitOnRelease(std::string_view button, Whole exit) {
    screen_[button].onRelease([this, exit] {
      game.click();
      ask(exit);
    });
  }

  void ask(Whole exit) {
    // The step goes first, so that a countdown still running cannot replace the player's choice
    // with a retry.
    screen_.removeStep("autoloopx");
    rec.exitmap = exit;
  }

  // The auto-retry.
  void autoloopx() {
    const Clip toggle = screen_["autobt"];
    toggle.stopAt(rec.autoretry);
    // Here the choice is put back to `no` on every frame, and the button stays hidden because
    // `show` is not reached.
    if (rec.gamemode == Mode::minigame || rec.gamemode == Mode::relay || rec.firstgem == yes) {
      rec.autoretry = no;
      return;
    }
    // Switching off holds the countdown where it is, and switching on again continues from there,
    // not from 70.
    if (rec.autoretry == yes) --rec.autotimer;
    toggle["autobar"].setScaleX(fractionOf(rec.autotimer, autoRetryFrames));
    toggle.show();
    if (rec.autotimer < 1) ask(Exit::retry);
  }

  Family<Lines, 1, unitCount> lines_;
  std::vector<std::string> minigameNames_;  // by `gamepick`, in the order of the table
  std::string easyName_, hardName_;
  Clip screen_;
};

}  // namespace

void addResultScreen(Game& game) { game.add<ResultScreen>(); }

}  // namespace solvane
