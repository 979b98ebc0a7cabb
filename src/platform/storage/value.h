// What a key of the store, or a field of the record, holds: nothing, a whole number, a real or a text.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace solvane {

using Value = std::variant<std::monostate, int64_t, double, std::string>;

}  // namespace solvane
