// The gem beach run: over home, the party's leader says its line, then runs while 5 to 9 prizes come by.
// Open, it is modal; its step lives on the panel, so that it ends with the panel, whether by the claim or with home.
#include "app/figure.h"
#include "app/gem_meter.h"
#include "app/home_layer.h"
#include "beach/beach.h"
#include "beach/talk_lines.h"
#include "state/saturating.h"

namespace solvane {
namespace {

constexpr Whole fewestPrizes = 5, morePrizesAtMost = 4;
constexpr Whole gemChance = 25;  // in 100
constexpr Whole shellsPerPrize = 10, gemsPerPrize = 1;
constexpr Whole shellPrize = 1, gemPrize = 2;  // `getreward`, and the frames of the prize's picture

class GemBeach : public Feature {
public:
  explicit GemBeach(Game& owner) : Feature(owner), quotes_(game.platform.assets.table("run_quotes")) {
    game.onCue("openGemRun", [this](const Clip& panel) { open(panel); });
    game.onCue("gemRunClosed", [this](const Clip&) { showHomeLayer(root, true); });
    game.onCue("gemRunTalkOver", [this](const Clip&) { rec.gembeachstage = GemRun::talkOver; });
    game.onCue("gemRunPickUp", [this](const Clip&) { pickUp(); });
    game.onCue("gemRunNext", [this](const Clip&) { rec.changeprize = yes; });
    game.onCue("openNoGems", [this](const Clip& popup) {
      game.closeOnRelease(popup["closebt"], popup);
      showGemMeter(rec, popup["gemshow"]);
    });
  }

private:
  void open(const Clip& panel) {
    panel_ = panel;
    for (const char* name : {"rewardsx", "doublebt", "claimbt"}) panel[name].hide();
    rec.musicplay = yes;
    game.jukebox.changeTune(gemmusicx);

    prizesLeft_ = fewestPrizes + game.roll(0, morePrizesAtMost);
    doubleLeft_ = true;
    rec.gembeachstage = GemRun::opened;
    rec.goldreward = rec.gemreward = 0;
    rec.changeprize = yes;
    showHomeLayer(root, false);

    panel.addStep("gembeachgo", [this] { gembeachgo(); });
    panel["doublebt"].onRelease([this] { doublebtx(); });
    panel["claimbt"].onRelease([this] { claimbtx(); });

    // One leader for the whole run: the talk is chosen by the same unit that is drawn and quoted here, even when
    // the party copy changes the leader before the step first runs.
    leader_ = rec.unitx[1];
    if (leader_ >= firstPortraitUnit) drawportrait(panel.at("portrait.portrait"), leader_, Face::neutral);
    drawfigure(rec, panel["char"], leader_, chosenLook(rec, leader_));
    const Line quote = quotes_.quoteOf(leader_);
    for (const char* talk : {"chatbox", "portrait"}) {
      const Clip bubble = panel[talk]["chatbox"];
      bubble.stopAt(quote.bubble);
      bubble["chatx"].setText(quote.text);
    }
  }

  bool speaksByPortrait() const { return leader_ >= firstPortraitUnit; }

  void gembeachgo() {
    const Clip counters = panel_["rewardsx"];
    counters["shellsx"].setText(std::to_string(rec.goldreward));
    counters["gemsx"].setText(std::to_string(rec.gemreward));
    if (rec.gembeachstage == GemRun::opened) startTalk();
    if (rec.gembeachstage == GemRun::talkOver) startRun();
    if (rec.gembeachstage == GemRun::running) run();
  }

  void startTalk() {
    const Clip talking = panel_[speaksByPortrait() ? "portrait" : "chatbox"];
    const Clip silent = panel_[speaksByPortrait() ? "chatbox" : "portrait"];
    silent.hide();
    silent.stopAt("hidden");
    talking.show();
    talking.playFrom("start");
    rec.gembeachstage = GemRun::talking;
  }

  void startRun() {
    panel_["chatbox"].hide();
    panel_["portrait"].hide();
    panel_["char"]["char"].playFrom("run");
    panel_["bgx"].playFrom("start");
    panel_["gemx"].playFrom("start");
    panel_["rewardsx"].show();
    rec.gembeachstage = GemRun::running;
  }

  void run() {
    if (rec.changeprize == yes) {
      --prizesLeft_;
      const bool gem = game.roll(1, 100) <= gemChance;
      rec.getreward = gem ? gemPrize : shellPrize;
      panel_.at("gemx.gemx").stopAt(rec.getreward);
      rec.changeprize = no;
    }
    if (prizesLeft_ >= 0) return;
    panel_["char"]["char"].playFrom("still");
    const Clip beach = panel_["bgx"];
    beach.stopAt(beach.frame());
    rec.gembeachstage = GemRun::finished;
    panel_["gemx"].stopAt("waiting");
    panel_["gemx"].hide();
    if (rec.app == yes) panel_["doublebt"].show();
    panel_["claimbt"].show();
  }

  void pickUp() {
    const Clip points = panel_.at("rewardsx.pointsshow");
    if (rec.getreward == gemPrize) {
      rec.gemreward += gemsPerPrize;
      game.jukebox.play(gemflicksfx);
      points.playFrom("getgem");
    } else {
      rec.goldreward += shellsPerPrize;
      game.jukebox.play(coinflicksfx);
      points.playFrom("getgold");
    }
  }

  void doublebtx() {
    if (rec.app != yes || !doubleLeft_) return;
    game.click();
    rec.doublegemad = yes;
    rec.goldreward *= 2;
    rec.gemreward *= 2;
    doubleLeft_ = false;
    panel_["doublebt"].hide();
  }

  // The sums are saved at once: a run paid and then lost to a closed app would be a run for nothing.
  void claimbtx() {
    game.click();
    addTo(rec.gold, rec.goldreward);
    addTo(rec.o1, rec.gemreward);
    panel_["char"].stopAt("tallest");
    rec.musicplay = yes;
    game.jukebox.changeTune(menux.atFullVolume());
    panel_.removeStep("gembeachgo");
    panel_.close();
    rec.savegame = yes;
  }

  RunQuotes quotes_;
  Clip panel_;
  Whole leader_ = 1;
  Whole prizesLeft_ = fewestPrizes;
  bool doubleLeft_ = true;
};

}  // namespace

void addGemBeach(Game& game) { game.add<GemBeach>(); }

}  // namespace solvane
