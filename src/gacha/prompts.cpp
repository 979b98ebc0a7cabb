#include "gacha/prompts.h"

#include <string>

#include "app/numbers.h"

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
  game.root["confirmgacha"].stopAt(gachapick + 1);
  return true;
}

void writeConfirmTexts(const Record& rec, const Clip& dialog) {
  const PullKind& kind = pullKindOf(dialog.frame() - 1);
  const Whole balance = balanceOf(rec, kind.currency);
  setPair(dialog, "coin1", addCommaOrZero(balance));
  setPair(dialog, "coin2", addCommaOrZero(balance - kind.price));
}

void setPair(const Clip& parent, std::string_view name, std::string_view text) {
  parent[name].setText(text);
  parent[std::string(name) + "x"].setText(text);
}

}  // namespace solvane
