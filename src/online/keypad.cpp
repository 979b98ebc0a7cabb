/*
 * Builds a nine-digit number from key presses. `open` starts with no digits and gives the digit
 * and delete keys their handlers, which alone change `typed_`. `step` then redraws the dialog from
 * `typed_` and shows the confirm button while it is full.
 */
#include "online/keypad.h"

#include "app/numbers.h"

namespace solvane {
namespace {

constexpr int64_t up = 1, pressed = 2;

}  // namespace

void Keypad::open(Game& game, const Clip& dialog) {
  open_ = true;
  typed_.clear();
  number_ = 1;
  for (int digit = 0; digit <= 9; ++digit) {
    const Clip key = dialog.nth("numbt", digit);
    key.onRelease([this, &game, dialog, digit] {
      if (full()) return;
      game.click();
      typed_ += static_cast<char>('0' + digit);
      dialog["keypad"].nth("num", digit).stopAt(up);
    });
    key.onPress([this, dialog, digit] {
      if (!full()) dialog["keypad"].nth("num", digit).stopAt(pressed);
    });
    // A finger that slid off and was lifted elsewhere leaves the key up.
    key.onCancel([dialog, digit] { dialog["keypad"].nth("num", digit).stopAt(up); });
  }
  dialog["delbt"].onRelease([this, &game, dialog] {
    if (typed_.empty()) return;
    game.click();
    typed_.pop_back();
    dialog["keypad"]["del"].stopAt(up);
  });
  dialog["delbt"].onPress([this, dialog] {
    if (!typed_.empty()) dialog["keypad"]["del"].stopAt(pressed);
  });
  dialog["delbt"].onCancel([dialog] { dialog["keypad"]["del"].stopAt(up); });
}

void Keypad::step(const Clip& dialog, const Clip& face) {
  if (!open_ || !dialog) return;
  dialog["restorebt"].setVisible(full());
  face.stopAt(full() ? pressed : up);
  if (full()) {
    dialog["numx"].setText(addComma(std::string_view(typed_)));
    // Nine digits reach 999,999,999 at most, which `std::stoll` can hold. After a deletion
    // `number_` keeps its last value until nine digits stand again.
    number_ = std::stoll(typed_);
  } else {
    dialog["numx"].setText(typed_);
  }
}

}  // namespace solvane
