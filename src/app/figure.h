// Draws any unit from its number: as a whole figure, as a small head, or as a large portrait.
// Drawing what is already shown changes nothing and is cheap, so screens simply redraw on every frame.
#pragma once

#include <array>

#include "app/game.h"
#include "state/saturating.h"

namespace solvane {

// Units before this one have no portrait, and are shown as a large figure instead.
inline constexpr Whole firstPortraitUnit = 61;

struct Look {
  Whole outfit, tone;
  bool operator==(const Look&) const = default;
};

// What the player has dressed the unit in, and what it comes in.
inline Look chosenLook(const Record& rec, Whole unit) { return {rec.outfit[unit], rec.skintone[unit]}; }
inline Look defaultLook(const Record& rec, Whole unit) { return {rec.outfitx[unit], rec.skintonex[unit]}; }

inline Whole headFrameOf(Whole unit) { return saturatingSum(unit, 1); }

enum class Face { neutral = 1, happy, shy, mad };

// Leaves the rig's animation and props as they are.
void drawfigure(const Record& rec, const Clip& body, Whole unit, Look look);

// A part held from frame to frame, looked for by name again only once it has left the stage.
inline const Clip& keptPart(Clip& known, const Clip& holder, std::string_view name) {
  if (!known) known = holder[name];
  return known;
}

// drawfigure for a figure that is drawn on every frame: it finds each part by name once, and again only once that
// part has left the stage. While nothing on the stage has been made, removed or sent to another frame since it last
// drew the same unit, every part is still as it left it, and it does nothing.
class FigureParts {
public:
  void draw(const Record& rec, const Clip& body, Whole unit, Look look);

private:
  static constexpr std::size_t otherCount = 3, skinnedCount = 9;

  struct Drawn {
    Whole unit, size;
    Look look;
    int64_t stageEdits;
    bool operator==(const Drawn&) const = default;
  };

  std::optional<Drawn> drawn_;
  Clip body_, rig_, head_, headSkin_, backhair_;
  std::array<Clip, otherCount> others_;
  std::array<Clip, skinnedCount> skinned_, skins_;
};
void drawhead(const Clip& container, Whole headFrame, Whole tone);
void drawportrait(const Clip& picture, Whole unit, Face face);

// Answers the cues of the rig: its signals to the fights, and the choices that it makes by the record.
void addRigCues(Game& game);

}  // namespace solvane
