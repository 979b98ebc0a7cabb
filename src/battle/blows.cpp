/*
 * Rolls damage, shows blows and heals in a popup, and plays their sounds. Showing a blow only sets
 * a flag in `rec` for its sound; `playBlowSounds` later reads and clears the flags, so however
 * many blows of one kind land in between, one sound of that kind is heard.
 */
#include "battle/blows.h"

#include <utility>

#include "app/numbers.h"
#include "battle/elements.h"

namespace solvane {
namespace {

// The first frames of a popup's number, which has four sizes of each.
constexpr Whole damageSizes = 1, healSizes = 6;

// Gives 0 up to 99, 1 from 100, 2 from 1000 and 3 from 10000. Added to the first frame, 250 damage
// shows on frame 2 and a heal of 250 on frame 7.
Whole sizeOf(Whole amount) { return amount < 100 ? 0 : amount < 1000 ? 1 : amount < 10000 ? 2 : 3; }

std::string_view markerOf(Blow blow) {
  if (blow.outcome == Outcome::miss) return "miss";
  if (blow.outcome == Outcome::critical) return "critical";
  // Exact comparison works because `elementFactor` returns these very constants.
  return blow.factor == strongFactor ? "strong" : blow.factor == weakFactor ? "weak" : "normal";
}

void showPopup(const Clip& popup, Whole size, std::string_view text, std::string_view marker, std::string_view spark) {
  popup.playFrom("start");
  popup["dmg"].stopAt(size);
  popup["dmg"]["dmg"].setText(text);
  popup["weakness"].stopAt(marker);
  popup["spark"].stopAt(spark);
}

}  // namespace

Whole rollDamage(Game& game, Might might) {
  const Real share = game.platform.random.fraction() * static_cast<Real>(might.spread);
  // Rounds down once, after the factor: spread 10, power 50, fraction 0.5 and factor 1.5 give
  // 82.5, so 82.
  return floorToWhole((share + static_cast<Real>(might.power)) * might.factor);
}

void showBlow(Record& rec, const Clip& popup, Blow blow, Digits digits) {
  const std::string_view marker = markerOf(blow);
  if (blow.outcome == Outcome::miss) {
    rec.dodgeplay = yes;
    return showPopup(popup, damageSizes, "0", marker, marker);
  }
  (blow.outcome == Outcome::critical ? rec.critplay : rec.playsound) = yes;
  const std::string text = digits == Digits::grouped ? addComma(blow.loss()) : std::to_string(blow.loss());
  showPopup(popup, damageSizes + sizeOf(blow.damage), text, marker, marker);
}

void showHeal(const Clip& popup, Whole amount) {
  showPopup(popup, healSizes + sizeOf(amount), addComma(amount), "normal", "none");
}

void playBlowSounds(Game& game) {
  Record& rec = game.rec;
  const auto playOneOf = [&](const auto& effects, Whole& drawn) {
    drawn = game.roll(1, std::ssize(effects));
    // The roll starts at 1, the list at 0.
    game.jukebox.play(effects.at(static_cast<std::size_t>(drawn - 1)));
  };
  if (std::exchange(rec.playsound, no) == yes) playOneOf(hitsfxx, rec.randomsound);
  if (std::exchange(rec.dodgeplay, no) == yes) game.jukebox.play(dodgesfxx);
  if (std::exchange(rec.critplay, no) == yes) playOneOf(critsfxx, rec.critrandom);
}

}  // namespace solvane
