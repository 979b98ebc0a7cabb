/*
 * Checks the balance before a pull and fills in its dialog, with the dialog's frame carrying the
 * kind from offerPull to writeConfirmTexts.
 */
#include "gacha/prompts.h"

#include <string>

#include "app/numbers.h"
#include "state/saturating.h"

namespace solvane {

void playNotEnough(const Clip& root, Currency currency) {
  const Clip popup = root["notenough"];
  popup.playFrom("start");
  popup["notenough"]["coingem"].stopAt(static_cast<Whole>(currency));
}

bool offerPull(Game& game, Whole gachapick) {
  if (!canAfford(game.rec, gachapick)) {
    playNotEnough(game.root, pullKindOf(gachapick).currency);
    return false;
  }
  game.rec.gachapick = gachapick;
  // Kind 3 goes to frame 4, and writeConfirmTexts takes the 1 off again, so the two offsets must
  // change together.
  game.root["confirmgacha"].stopAt(gachapick + 1);
  return true;
}

void writeConfirmTexts(const Record& rec, const Clip& dialog) {
  const PullKind& kind = pullKindOf(dialog.frame() - 1);
  const Whole balance = balanceOf(rec, kind.currency);
  dialog["coin1"].setText(addCommaOrZero(balance));
  dialog["coin2"].setText(addCommaOrZero(saturatingDifference(balance, kind.price)));
}

}  // namespace solvane
