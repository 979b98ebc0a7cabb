#include <fmt/core.h>

#include "app/figure.h"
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

// The talk bubble at its largest, the max-affection banner and a gift's popup stand clear of every button, and
// the banner clear of the bubble.
TEST_F(RealGame, BubbleBannerAndGiftPopupStandClearOfEveryButton) {
  drive("skipintro");
  const Clip root = player.game().root;
  for (Whole unit = 1; unit <= unitsInPlay; ++unit) {
    const std::string on = unit >= 61 ? "portrait.portrait" : "charchibi";
    drive(fmt::format("set unit1 {}\nset updatetimer 1\nwait 1\njump solvane\nwait 1", unit));
    root["chatbox"].playFrom(40);
    root.at("chatbox.chatbox").stopAt(4);
    root["maxaff"].playFrom(40);
    std::vector<std::string> buttons{"botui.backbt", "botui.guidebt", "botui.giftbt"};
    for (const char* button : {"happybt", "shybt", "madbt", "okbt", "secrebt"}) buttons.push_back(on + "." + button);
    const auto clear = [&](std::string_view what, const Rect& box) {
      for (const std::string& button : buttons) {
        EXPECT_FALSE(root.at(button).bounds().overlaps(box)) << what << " over unit " << unit << " " << button;
      }
    };
    clear("bubble", root.at("chatbox.chatbox").bounds());
    clear("banner", root["maxaff"].bounds());
    EXPECT_FALSE(root.at("maxaff.ribbon").bounds().overlaps(root.at("chatbox.chatbox").bounds()))
        << "banner over the bubble of unit " << unit;
    rec().gifts[4] = 1;
    drive("tap botui.giftbt\npress botui.gbt4\nwait 6\nrelease botui.gbt4");
    clear("popup", root["numshow"].bounds());
    drive("wait 25");
    clear("popup", root["numshow"].bounds());
    drive("jump home\nwait 1");
  }
}

// A gift's gain, over every figure and on a portrait, pops up, rises and fades clear of the talk bubble at each of
// its sizes, and on the stage clear of the gauges and the buttons; a pat's shows where the finger is.
TEST_F(RealGame, GiftGainsStandClearOfTheTalkBubble) {
  drive("skipintro");
  const Clip root = player.game().root;
  // Every figure, for the accessories where a secret pat lands, and a portrait.
  std::vector<Whole> units;
  for (Whole unit = 1; unit <= firstPortraitUnit; ++unit) units.push_back(unit);
  for (const Whole unit : units) {
    drive(fmt::format("set unit1 {}\nset updatetimer 1\nwait 1\njump solvane\nwait 1", unit));
    const std::string on = unit >= firstPortraitUnit ? "portrait.portrait" : "charchibi";
    std::vector<Rect> kept{root["heartshow"].bounds(), root["pathand"].bounds()};
    for (const char* button : {"backbt", "guidebt", "giftbt", "gbt1", "gbt2", "gbt3", "gbt4", "gbt5"}) {
      kept.push_back(root["botui"][button].bounds());
    }
    for (const char* button : {"happybt", "shybt", "madbt", "okbt", "secrebt"}) {
      kept.push_back(root.at(on + "." + button).bounds());
    }
    if (unit < firstPortraitUnit) {
      rec().pats = 1;
      drive("tap charchibi.happybt\nwait 6");
      EXPECT_TRUE(root.at("numshow.numx").bounds().contains(player.platform().stage.pointer())) << "unit " << unit;
    }
    drive("tap botui.giftbt");
    for (Whole bubble = 1; bubble <= 4; ++bubble) {
      for (Whole kind = 1; kind <= 5; ++kind) {
        SCOPED_TRACE(fmt::format("unit {}, bubble size {}, gift {}", unit, bubble, kind));
        rec().c[unit] = 0;
        rec().gifts[kind] = 1;
        rec().chatlength = bubble;
        drive(fmt::format("press botui.gbt{0}\nwait 1\nrelease botui.gbt{0}", kind));
        ASSERT_EQ(root.at("numshow.numx").frame(), kind + 1);
        for (int frame = 0; root["numshow"].label() != "hidden"; ++frame) {
          ASSERT_LT(frame, 60);
          const Rect gain = root.at("numshow.numx").bounds();
          EXPECT_FALSE(gain.overlaps(root.at("chatbox.chatbox").bounds())) << "frame " << frame;
          const Rect onStage = gain.clippedTo(stageRect);
          EXPECT_TRUE(onStage.width() == gain.width() && onStage.height() == gain.height()) << "frame " << frame;
          EXPECT_TRUE(std::ranges::none_of(kept, [&](const Rect& box) { return box.overlaps(gain); }))
              << "frame " << frame;
          rec().chatlength = bubble;
          drive("wait 1");
        }
      }
    }
    drive("jump home\nwait 1");
  }
}

}  // namespace
}  // namespace solvane
