#include "app/figure.h"

#include <fmt/core.h>

namespace solvane {
namespace {

constexpr std::string_view skinnedParts[] = {"shoulder", "hand", "backshoulder", "backhand", "body",
                                             "thigh",    "foot", "backthigh",    "backfoot"};
constexpr std::string_view otherParts[] = {"belt", "tail", "cape"};

struct Signal {
  std::string_view cue;
  Whole Record::*flag;
  Whole value;
};

constexpr Whole onEveryEnemy = 3;
constexpr Signal signals[] = {
    {"blow", &Record::gethit, yes},
    {"blowOnAll", &Record::gethit, onEveryEnemy},
    {"heal", &Record::getheal, yes},
    {"finishTurn", &Record::finishturn, yes},
    {"wipeOutOver", &Record::surfchangechar, yes},
    {"counterLands", &Record::chitenemy, yes},
    {"attackLands", &Record::chitme, yes},
    {"bonusOn", &Record::extrascore, yes},
    {"bonusOff", &Record::extrascore, no},
};

}  // namespace

void drawfigure(const Record& rec, const Clip& body, Whole unit, Look look) {
  body.stopAt(rec.size[unit]);
  const Clip rig = body["char"];
  drawhead(rig, headFrameOf(unit), look.tone);
  for (std::string_view name : otherParts) rig[name].stopAt(look.outfit + 1);
  for (std::string_view name : skinnedParts) {
    const Clip part = rig[name];
    part.stopAt(look.outfit + 1);
    part["skinc"].stopAt(look.tone);
  }
}

void drawhead(const Clip& container, Whole headFrame, Whole tone) {
  const Clip head = container["head"];
  head.stopAt(headFrame);
  head["skinc"].stopAt(tone);
  container["backhair"].stopAt(headFrame);
}

void drawportrait(const Clip& picture, Whole unit, Face face) {
  picture.stopAt(unit - firstPortraitUnit + 1);
  picture["portrait"].stopAt(static_cast<Whole>(face));
}

void addRigCues(Game& game) {
  Record& rec = game.rec;
  for (const Signal& signal : signals) game.onCue(signal.cue, [&](const Clip&) { rec.*signal.flag = signal.value; });
  game.onCue("volleyHitOver",
             [&](const Clip& rig) { rig.playFrom(rec.still == Stance::standing ? "stillv" : "runv"); });
  game.onCue("counterStrike", [&](const Clip& rig) { rig.playFrom(fmt::format("cattack{}", game.roll(1, 3))); });
  game.onCue("stopIfOutOfLives", [&](const Clip& rig) {
    if (rec.lives < 1) rig.stopAt(rig.frame());
  });
  // A tube is drawn in two halves, with its wearer between them.
  game.onCue("tubeChosen", [](const Clip& tube) { tube.parent()["tubefront"].stopAt(tube.frame()); });
}

}  // namespace solvane
