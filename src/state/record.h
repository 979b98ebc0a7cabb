// The game record: all of the game's state, as one flat struct made from the field table in fields/.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/storage/value.h"
#include "state/codes.h"
#include "state/family.h"

namespace solvane {

using Whole = int64_t;
using Real = double;
using Text = std::string;

// Who gives a field its first value and, for a saved field, how it is kept.
enum class Layer {
  boot,     // once, at the start
  title,    // at the start, and again on every visit of the title
  account,  // saved with the game, and carried by a transfer
  device,   // saved with the game, but not carried
  chat,     // the same, and read back only once the chat settings have been set up
  looks,    // saved on a request of their own, and not carried
};

// Where a stem is also a field by itself (`xp`, the account's), the family takes "Of" (`xpOf[7]`). By name, as in the
// store, the members are still "xp1" to "xp150".
struct Record {
#define FIELD(layer, Type, name, first) Type name{};
// NOLINTNEXTLINE(bugprone-macro-parentheses): bounds are template arguments, and a name cannot be parenthesised
#define FAMILY(layer, Type, name, low, high, first) Family<Type, low, high> name;
#include "state/fields/all.inc"
#undef FIELD
#undef FAMILY

  bool tutorialOver() const { return tutorial > Tutorial::running; }
  bool owns(Whole unit) const { return c.has(unit) && c[unit] > notOwned; }
};

// One field or family member, reached by its name.
class Field {
public:
  using Place = std::variant<Whole*, Real*, Text*, Value*>;

  Field(std::string name, Place place) : name_(std::move(name)), place_(place) {}

  const std::string& name() const { return name_; }
  Value get() const;

  // A value of the wrong kind changes nothing, and gives false.
  bool set(const Value& value) const;

private:
  std::string name_;
  Place place_;
};

// An exact name ("savegame2") comes before a stem and an index ("c7").
std::optional<Field> findField(Record& rec, std::string_view name);

// Whether the name is a family's stem with an index outside the family's range ("c151"): the record has no such field,
// and reading it gives nothing.
bool outsideItsFamily(std::string_view name);

// Every field of a layer, families member by member from 1.
std::vector<Field> fieldsOf(Record& rec, Layer layer);

void giveFirstValues(Record& rec, Layer layer);

}  // namespace solvane
