// Zaraz Oz: waves roll in one at a time, and the surfer jumps each one as it arrives. A perfect jump is worth 3, a good
// one 1; a jump at the wrong moment, or a wave let by, is a wipe-out and costs a life.
#include "app/sounds.h"
#include "minigames/minigames.h"
#include "minigames/run.h"

namespace solvane {
namespace {

// A perfect jump is worth three good ones.
constexpr Whole perfectPoints = 3, goodPoints = 1;
constexpr Whole easyRest = 30, hardRest = 28, restSpread = 9;
// wavetimer has no stopped state, so these long waits hold the next wave back until a landing or a
// change of surfer sets a shorter one.
constexpr Whole comebackRest = 10, noWave = 1000, noWaveAfterWipeOut = 999;

// The values are also the frames of the perfectx picture.
enum Grade { perfect = 1, good = 2, miss = 3 };

// Each wave is settled once: getready is yes from startWave until a jump is judged or the wave
// gets past, and both of those clear it before they change the score or the lives.
class Surf : public MinigameRun {
public:
  explicit Surf(Game& owner) : MinigameRun(owner) {
    game.addScreen("surf", Screen::surf, [this] { setUp(); });
  }

private:
  void setUp() {
    beginRun(root["char"]);
    // The first step of play takes this to 0 and so sends a wave at once.
    rec.wavetimer = 1;
    rec.wavego = rec.jump = rec.getready = rec.surfchangechar = no;
    rec.randomwave = 1;
    // The starting place is kept because startWave puts the waves back there.
    rec.wavex = root["waves"].position().x;
    root["waves"].hide();
    root["jumpbt"].onPress([this] { jumpbtx(); });
    root["jumpbt"].onRelease([this] { root["jumpbt"].stopAt("up"); });
    root["jumpbt"].onCancel([this] { root["jumpbt"].stopAt("up"); });
    rig()["surfboard"].stopAt(rec.decor[2]);
    rig().playFrom("surf");
    addRunLoop([this] {
      if (rec.battlestart == yes) play();
      finishFrame();
    });
  }

  void jumpbtx() {
    root["jumpbt"].stopAt("down");
    // The press is just noted here and judged in play; one made with no wave on its way is
    // dropped.
    if (rec.jump == no && rec.getready == yes) rec.jump = yes;
  }

  void play() {
    if (--rec.wavetimer < 1) startWave();
    const Clip marker = root.at("followchar.hitbox");
    // A wave let by is tested before the jump. If both fall on the same frame, the press is
    // cleared and a single life is lost.
    if (rec.gameover == no && rec.wavego == yes && rec.getready == yes && marker.overlaps(area("misshit"))) {
      rec.getready = no;
      wipeOut();
      rec.jump = rec.wavego = no;
    }
    root["followchar"].setVisible(rec.getready == yes);
    if (rec.gameover != no) return;
    if (rec.jump == yes && rec.getready == yes) judgeJump(marker);
    // The next surfer waits for this flag, not for the wipe-out itself. The wait of 999 is then
    // replaced by 10 to 19 frames.
    if (rec.surfchangechar == yes) {
      rec.wavetimer = comebackRest + game.roll(0, restSpread);
      rig().playFrom("surfrespawn");
      takeOver();
      rec.surfchangechar = no;
    }
    // This also ends a run that was given up: giveUp sets lives to 0, and this game needs no hook
    // of its own.
    if (rec.lives < 1) endRun();
  }

  void startWave() {
    rec.getready = yes;
    const Clip waves = root["waves"];
    if (rec.difficulty == Difficulty::easy) {
      // Of five equal rolls, two give wave1, two wave2 and one wave3; the hard game picks wave3 or
      // wave4 evenly.
      rec.randomwave = game.roll(1, 5);
      waves.show();
      waves.playFrom(rec.randomwave <= 2 ? "wave1" : rec.randomwave <= 4 ? "wave2" : "wave3");
    } else {
      rec.randomwave = game.roll(1, 2);
      waves.show();
      waves.playFrom(rec.randomwave == 1 ? "wave3" : "wave4");
    }
    rec.wavego = yes;
    rec.wavetimer = noWave;
    waves.moveTo({rec.wavex, waves.position().y});
  }

  // The jump is graded by what of the wave is under the marker: the perfect spot wins over a good one.
  void judgeJump(const Clip& marker) {
    rec.getready = no;
    if (marker.overlaps(area("perfecthit"))) {
      land(perfect, "surfperfect", perfectPoints);
    } else if (marker.overlaps(area("goodhit1")) || marker.overlaps(area("goodhit2"))) {
      land(good, "surfgood", goodPoints);
    } else {
      wipeOut();
    }
    rec.jump = no;
  }

  void land(Grade grade, std::string_view animation, Whole points) {
    root.at("perfectx.perfectx").stopAt(grade);
    root["perfectx"].playFrom("start");
    // The easy game rests 30 to 39 frames after a landing, the hard one 28 each time.
    rec.wavetimer = rec.difficulty == Difficulty::easy ? easyRest + game.roll(0, restSpread) : hardRest;
    rig().playFrom(animation);
    rec.miniscore += points;
  }

  void wipeOut() {
    loseLife();
    root.at("perfectx.perfectx").stopAt(miss);
    root["perfectx"].playFrom("start");
    rig().playFrom("surfbad");
    rec.wavetimer = noWaveAfterWipeOut;
  }

  Clip area(std::string_view name) const { return root.at("waves.waves")[name]; }

  void retryPose() override { rig().stopAt("still"); }
};

}  // namespace

void addSurf(Game& game) { game.add<Surf>(); }

}  // namespace solvane
