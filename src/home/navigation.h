// The ways out of home: the bottom bar, the side bar and the three home buttons.
#pragma once

#include "app/game.h"

namespace solvane {

class Navigation : public Feature {
public:
  using Feature::Feature;

  // The bottom bar keeps its handlers on every screen that shows it.
  void setUp();

private:
  void setUpBottomBar();
  void setUpSideBar();
  void setUpHomeButtons();

  void goByBottomBar(std::string_view label);
  void openPanel(std::string_view name);
  void chatbtzz();
  void rankbtxx();
  void gembeachbtx();
  void fold(std::string_view layout);
};

}  // namespace solvane
