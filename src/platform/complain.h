// Tells of a trouble that the game can live with.
#pragma once

#include <cstdio>
#include <utility>

#include <fmt/core.h>

namespace solvane {

// One line on stderr. Unlike fmt::print it does not throw when that cannot be written, as on a full disk.
template <class... Arguments>
void complain(fmt::format_string<Arguments...> format, Arguments&&... arguments) {
  std::fprintf(stderr, "solvane: %s\n", fmt::format(format, std::forward<Arguments>(arguments)...).c_str());
}

}  // namespace solvane
