/*
 * Builds one row of data for each entry of the field table, and answers from those rows which
 * field a name means, which fields belong to a layer and what value each starts with. A row holds
 * two small functions, one that finds the member's place in a given record and one that resets it.
 * The fields handed out hold pointers into the caller's record, so they must not outlive it.
 */
#include "state/record.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "settings.h"

namespace solvane {
namespace {

struct FieldInfo {
  Layer layer;
  std::string_view member;
  bool family;
  int low, high;
  // An index outside low to high would give the address of the family's shared bin, so the callers
  // stay within that range.
  Field::Place (*place)(Record&, int i);
  void (*reset)(Record&, int i);

  std::string_view stem() const {
    return family && member.ends_with("Of") ? member.substr(0, member.size() - 2) : member;
  }

  Field of(Record& rec, int i) const {
    return {std::string(stem()) + (family ? std::to_string(i) : ""), place(rec, i)};
  }
};

Whole promotionCode(int number) { return std::stoll(std::string(settings::promotionCodes.at(number - 1))); }

// Ten more units start at tone 1 too, and are given theirs by migrateSkinTones.
Whole newGameSkinTone(int unit) {
  static const std::map<Whole, std::vector<int>> unitsByTone{
      {2, {45, 46, 52}}, {3, {6, 7, 10, 14, 21, 23, 26, 27, 28, 38, 41, 42, 43, 48, 54, 56, 58}},
      {6, {2}},          {8, {53}},
      {9, {51}},         {10, {94}}};
  for (const auto& [tone, units] : unitsByTone) {
    if (std::ranges::count(units, unit) > 0) return tone;
  }
  return 1;
}

#define FIELD(layer, Type, name, first)                        \
  {Layer::layer,                                               \
   #name,                                                      \
   false,                                                      \
   1,                                                          \
   1,                                                          \
   [](Record& rec, int) -> Field::Place { return &rec.name; }, \
   [](Record& rec, int) { rec.name = first; }},
// `first` is worked out inside the lambda at each reset, so it may use `rec` and the member's own
// index `i`.
#define FAMILY(layer, Type, name, low, high, first)                 \
  {Layer::layer,                                                    \
   #name,                                                           \
   true,                                                            \
   low,                                                             \
   high,                                                            \
   [](Record& rec, int i) -> Field::Place { return &rec.name[i]; }, \
   [](Record& rec, int i) { rec.name[i] = first; }},

const FieldInfo fieldTable[] = {
#include "state/fields/all.inc"
};

// The index that the digits spell, written without a sign or leading zeros.
std::optional<int> indexIn(std::string_view digits) {
  // The digits count only if writing the number back gives the same text: "07" and "7x" both read
  // as 7 and fail, and a number too large for an int leaves 0 and fails too. "-5" would come back
  // unchanged, so a sign is turned away first.
  if (digits.empty() || digits.front() == '-') return std::nullopt;
  int index = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), index);
  return digits == std::to_string(index) ? std::optional(index) : std::nullopt;
}

}  // namespace

Value Field::get() const {
  return std::visit([](const auto* held) { return Value(*held); }, place_);
}

bool Field::set(const Value& value) const {
  return std::visit(
      []<class To, class From>(To* field, const From& given) {
        // A whole number widens into a real field, but a real does not go into a whole one.
        // SaveFile::read ignores a false result, so the field then keeps its first value.
        constexpr bool widens = std::is_same_v<To, Real> && std::is_same_v<From, Whole>;
        constexpr bool fits = widens || std::is_same_v<To, From> || std::is_same_v<To, Value>;
        if constexpr (fits) *field = To(given);
        return fits;
      },
      place_, value);
}

std::optional<Field> findField(Record& rec, std::string_view name) {
  for (const FieldInfo& info : fieldTable) {
    if (!info.family && info.stem() == name) return info.of(rec, 1);
  }
  for (const FieldInfo& info : fieldTable) {
    // One stem may begin another: "outfitx7" also starts with "outfit", but the rest, "x7", is no
    // index, so the search goes on.
    if (!info.family || !name.starts_with(info.stem())) continue;
    const auto index = indexIn(name.substr(info.stem().size()));
    if (index && *index >= info.low && *index <= info.high) return info.of(rec, *index);
  }
  return std::nullopt;
}

bool outsideItsFamily(std::string_view name) {
  return std::ranges::any_of(fieldTable, [&](const FieldInfo& info) {
    if (!info.family || !name.starts_with(info.stem())) return false;
    const auto index = indexIn(name.substr(info.stem().size()));
    return index && (*index < info.low || *index > info.high);
  });
}

std::vector<Field> fieldsOf(Record& rec, Layer layer) {
  std::vector<Field> fields;
  for (const FieldInfo& info : fieldTable) {
    if (info.layer != layer) continue;
    // A family's member 0 is given its first value below but is not listed here, so it is neither
    // saved nor loaded.
    for (int i = std::max(info.low, 1); i <= info.high; ++i) fields.push_back(info.of(rec, i));
  }
  return fields;
}

void giveFirstValues(Record& rec, Layer layer) {
  for (const FieldInfo& info : fieldTable) {
    if (info.layer != layer) continue;
    for (int i = info.low; i <= info.high; ++i) info.reset(rec, i);
  }
}

}  // namespace solvane
