// Saving the record to the store, loading it back, and starting over.
#pragma once

#include <optional>
#include <string>

#include "platform/random.h"
#include "platform/storage/secrets.h"
#include "platform/storage/store.h"
#include "state/record.h"

namespace solvane {

class SaveFile {
public:
  SaveFile(Record& rec, Store& store, Secrets& secrets) : rec_(rec), store_(store), secrets_(secrets) {}

  // Gives every saved field its new-game value, and then the stored one if there is a stored game.
  void load(Random& random);

  // The save writer, a per-frame step: carries out `savegame` and `savegame2` once the tutorial is over.
  void loopsave();

  // Makes the next `load` start a new game. The old one stays on the disk until the new one is first saved.
  void forget();

  // What kept the last save from the disk, for as long as saving fails; each later request tries again.
  Store::Trouble trouble() const { return trouble_; }

private:
  void read(Layer layer);
  void write(Layer layer);
  void flush();

  Record& rec_;
  Store& store_;
  Secrets& secrets_;
  // What the record holds in place of a sealed password that the key could not open. That one is kept as it is,
  // for the key that sealed it, until the player gives another.
  std::optional<std::string> standIn_;
  Store::Trouble trouble_ = Store::Trouble::none;
};

void requestLookSave(Record& rec);

// An account number or a player number.
Whole drawNineDigits(Random& random);

// Corrections to what was loaded: the first on every visit of the title, the second on every entry to home.
void migrateSkinTones(Record& rec);
void fixUpLoadedFields(Record& rec);

}  // namespace solvane
