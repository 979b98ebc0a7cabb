#include "state/save.h"

#include <algorithm>

namespace solvane {
namespace {

constexpr std::string_view password = "passx";

}  // namespace

void SaveFile::load(Random& random) {
  for (Layer layer : {Layer::account, Layer::device, Layer::chat, Layer::looks}) giveFirstValues(rec_, layer);
  rec_.accountx = drawNineDigits(random);
  read(Layer::device);
  standIn_.reset();

  const auto stored = [&](std::string_view guard) { return store_.get(guard) == Value(yes); };
  if (!stored("firsttime")) return;
  read(Layer::account);
  if (const auto opened = secrets_.get(password)) {
    rec_.passx = *opened;
  } else if (secrets_.holds(password)) {
    standIn_ = rec_.passx;
  }
  rec_.premium = yes;
  if (stored("o9")) read(Layer::looks);
  if (stored("chatsave")) read(Layer::chat);
}

void SaveFile::read(Layer layer) {
  for (const Field& field : fieldsOf(rec_, layer)) field.set(store_.get(field.name()));
}

void SaveFile::loopsave() {
  if (!rec_.tutorialOver()) return;
  if (rec_.savegame == yes) {
    for (Layer layer : {Layer::device, Layer::account, Layer::chat}) write(layer);
    flush();
    rec_.savegame = no;
  }
  if (rec_.savegame2 == yes) {
    write(Layer::looks);
    store_.set("o9", rec_.o9);  // without its guard the loader would pass the looks by
    flush();
    rec_.savegame2 = no;
  }
}

// A failure keeps the changes in the store for the next flush, which writes them with its own.
void SaveFile::flush() { trouble_ = store_.flush() ? Store::Trouble::none : store_.trouble(); }

void SaveFile::write(Layer layer) {
  for (const Field& field : fieldsOf(rec_, layer)) {
    const bool secret = field.name() == password;
    if (secret && rec_.passx != standIn_) {
      secrets_.set(password, rec_.passx);
      standIn_.reset();
    }
    store_.set(field.name(), secret ? Value() : field.get());
  }
}

void SaveFile::forget() {
  rec_.firsttime = no;
  store_.set("firsttime", no);
}

void requestLookSave(Record& rec) { rec.o9 = rec.savegame2 = yes; }

Whole drawNineDigits(Random& random) { return random.between(100'000'000, 999'999'998); }

void migrateSkinTones(Record& rec) {
  constexpr Whole oldTone = 1;  // what these units wore before each had a tone of its own
  constexpr std::pair<Whole, Whole> tones[] = {{94, 10}, {95, 3},  {102, 2}, {103, 2}, {106, 2}, {112, 2},
                                               {113, 6}, {115, 2}, {119, 2}, {120, 2}, {145, 2}};
  for (const auto& [unit, tone] : tones) {
    if (rec.skintone[unit] == oldTone) rec.skintone[unit] = tone;
  }
}

void fixUpLoadedFields(Record& rec) {
  rec.lag = no;
  if (rec.o9 != yes || rec.outfit[2] < 1) rec.o9 = no;
  if (rec.chatsave != yes) {
    giveFirstValues(rec, Layer::chat);
    rec.chatsave = yes;
  }
  for (Whole* counter : {&rec.o14, &rec.o15, &rec.o16, &rec.o17}) {
    if (*counter == 0) *counter = 1;
  }
  // No play leaves a balance below nothing, so such a one comes from a damaged store.
  for (Whole* balance : {&rec.gold, &rec.o1, &rec.o2, &rec.o3}) *balance = std::max<Whole>(*balance, 0);
  for (int kind = 1; rec.gifts.has(kind); ++kind) rec.gifts[kind] = std::max<Whole>(rec.gifts[kind], 0);
}

}  // namespace solvane
