#include "app/figure.h"

#include <fmt/core.h>

#include "state/saturating.h"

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
  FigureParts().draw(rec, body, unit, look);
}

void FigureParts::draw(const Record& rec, const Clip& body, Whole unit, Look look) {
  const bool sameBody = body_.node() == body.node();
  const int64_t editsBefore = body.stageEdits();
  if (sameBody && drawn_ == Drawn{unit, rec.size[unit], look, editsBefore}) return;
  body.stopAt(rec.size[unit]);
  if (!sameBody) {
    *this = {};
    body_ = body;
  }
  // A part's own parts may come only with the frame that it is sent to, so each is looked for after that.
  const auto part = keptPart;
  const Clip& rig = part(rig_, body, "char");
  const Whole headFrame = headFrameOf(unit);
  part(head_, rig, "head").stopAt(headFrame);
  part(headSkin_, head_, "skinc").stopAt(look.tone);
  part(backhair_, rig, "backhair").stopAt(headFrame);
  const Whole outfitFrame = saturatingSum(look.outfit, 1);
  for (std::size_t i = 0; i < otherCount; ++i) part(others_[i], rig, otherParts[i]).stopAt(outfitFrame);
  for (std::size_t i = 0; i < skinnedCount; ++i) {
    part(skinned_[i], rig, skinnedParts[i]).stopAt(outfitFrame);
    part(skins_[i], skinned_[i], "skinc").stopAt(look.tone);
  }
  // Only a drawing that found every part as it wanted it shows that they all stay so: what one part's action does to
  // another is looked at again on the next frame.
  if (body.stageEdits() == editsBefore) drawn_ = Drawn{unit, rec.size[unit], look, editsBefore};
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
