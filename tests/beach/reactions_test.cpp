#include <fmt/core.h>

#include "app/roster.h"
#include "support/real_game.h"

namespace solvane {
namespace {

// Every unit that can be on show, figure or portrait, at any body size, can be patted in all five places; the
// secret one answers on the figure with the ok sound and on the portrait with the shy one.
TEST_F(RealGame, EveryUnitCanBePattedInAllFivePlaces) {
  drive("skipintro");
  for (Whole unit = 1; unit <= unitsInPlay; ++unit) {
    const std::string on = unit >= 61 ? "portrait.portrait" : "charchibi";
    drive(fmt::format("set unit1 {}\nset updatetimer 1\nwait 1\njump solvane\nwait 1", unit));
    ASSERT_EQ(rec().solvanepick, unit);
    int reaction = 0;
    for (const char* button : {"happybt", "shybt", "madbt", "okbt", "secrebt"}) {
      SCOPED_TRACE(fmt::format("unit {}, {}", unit, button));
      rec().pats = 10;
      drive(fmt::format("wait 17\ntap {}.{}\nwait 1", on, button));
      EXPECT_EQ(rec().reaction, ++reaction);
    }
    drive(unit >= 61 ? "expect @effect == \"rbestx\"" : "expect @effect == \"rokayx\"");
    drive("jump home\nwait 1");
  }
}

}  // namespace
}  // namespace solvane
