// Four pages of news under four tabs, and a tick that keeps this edition from opening by itself.
#include "app/home_layer.h"
#include "home/panels.h"
#include "settings.h"

namespace solvane {
namespace {

constexpr int tabCount = 4;

// The tick is not stored as a flag: it is on when `closenews` equals the edition in `newsx`, the
// same pair of fields that home compares before it opens the news by itself.
class NewsPanel : public Feature {
public:
  explicit NewsPanel(Game& owner) : Feature(owner) {
    game.onCue("openNews", [this](const Clip& panel) { setUp(panel); });
    // Undoes the hiding done in setUp. It hangs on the closing cue, not on a button, so it runs
    // whichever way that cue is reached.
    game.onCue("newsClosed", [this](const Clip&) { showHomeLayer(root, true); });
    game.onCue("newsContestPage",
               [this](const Clip& page) { game.linkOnRelease(page["contestbt"], settings::contestPage); });
    game.onCue("newsLinksPage", [this](const Clip& page) {
      int number = 0;
      for (std::string_view address : settings::newsLinks) game.linkOnRelease(page.nth("linkbt", ++number), address);
    });
  }

private:
  void setUp(const Clip& panel) {
    panel_ = panel;
    game.closeOnRelease(panel["closebt"], panel);
    panel["checkbt"].onRelease([this] { checkbtx(); });
    for (int tab = 1; tab <= tabCount; ++tab) {
      panel.nth("newsbt", tab).onRelease([this, tab] { chooseTab(tab); });
      // The tab on show cannot be pressed; chooseTab makes the same test again.
      panel.nth("newsbt", tab).pressableWhile([this, tab] { return tab != shownTab(); });
    }
    showTick();
    showHomeLayer(root, false);
  }

  // The frame of `newsshow` is the only record of the current tab, so its frames must keep the
  // order of the tabs.
  int shownTab() const { return panel_["newsshow"].frame(); }

  void chooseTab(int tab) {
    if (tab == shownTab()) return;
    game.click();
    // Page and tab marker are moved together; if `newsshow` stayed behind, shownTab would name the
    // wrong tab.
    panel_["news"].stopAt(tab);
    panel_["newsshow"].stopAt(tab);
  }

  void checkbtx() {
    game.click();
    // Switches the tick. For edition 5, ticking stores 5, and unticking stores 4, which is low
    // enough for home to offer the news again.
    rec.closenews = ticked() ? rec.newsx - 1 : rec.newsx;
    showTick();
  }

  bool ticked() const { return rec.closenews == rec.newsx; }
  void showTick() { panel_["checker"].stopAt(ticked() ? "ticked" : "empty"); }

  Clip panel_;
};

}  // namespace

void addNewsPanel(Game& game) { game.add<NewsPanel>(); }

}  // namespace solvane
