// The nine-digit keypad of the restore and redeem dialogs: the number is built by its keys alone, and the dialog's
// confirm button shows only while all nine are typed.
#pragma once

#include <string>

#include "app/game.h"

namespace solvane {

class Keypad {
public:
  static constexpr int digits = 9;

  // What the dialog's frame 2 does: an empty number, and the keys' handlers.
  void open(Game& game, const Clip& dialog);
  void close() { open_ = false; }

  // `loopfd`, on every frame. `face` is the confirm key's picture.
  void step(const Clip& dialog, const Clip& face);

  bool full() const { return typed_.size() == digits; }
  const std::string& typed() const { return typed_; }  // `numid`
  int64_t number() const { return number_; }           // `finalnum`
  bool isOpen() const { return open_; }

private:
  std::string typed_;
  int64_t number_ = 1;
  bool open_ = false;  // `pagez`
};

}  // namespace solvane
