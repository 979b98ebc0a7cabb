/*
 * Lets the player fill six decoration slots from twelve items each. The panel has two views, and
 * each cue attaches the handlers of the view it announces: choosing a slot notes it in `itempage_`
 * and turns to the items, which read that field for their pictures, locks and taps. The walkers
 * are hidden while the editor is open.
 */
#include "app/home_layer.h"
#include "beach/beach.h"
#include "state/saturating.h"

namespace solvane {
namespace {

constexpr int slotCount = 6, itemsPerSlot = 12;
constexpr int picturesPerSlot = 20;  // frames of a cell's `itemx`

class DecorationEditor : public Feature {
public:
  explicit DecorationEditor(Game& owner) : Feature(owner) {
    game.onCue("editorClosed", [this](const Clip&) {
      showWalkers(root, true);
      rec.editbeach = yes;
    });
    game.onCue("editorSlots", [this](const Clip& panel) { showSlots(panel); });
    game.onCue("editorItems", [this](const Clip& panel) { showItems(panel); });
  }

private:
  void showSlots(const Clip& panel) {
    itempage_ = 1;
    showWalkers(root, false);
    game.closeOnRelease(panel["closebt"], panel);
    for (int slot = 1; slot <= slotCount; ++slot) {
      const Clip button = panel.nth("pagebt", slot);
      button["itemx"].stopAt(pictureOf(slot, rec.decor[slot]));
      // The handler outlives this call, so the panel and slot are copied into it.
      button.onRelease([=, this] {
        game.click();
        itempage_ = slot;
        panel.stopAt("items");
      });
    }
  }

  void showItems(const Clip& panel) {
    panel["backbt"].onRelease([=, this] {
      game.click();
      panel.stopAt("slots");
    });
    for (int item = 1; item <= itemsPerSlot; ++item) {
      const Clip cell = panel.nth("item", item);
      cell["lockx"].setVisible(!owned(item));
      cell["itemx"].stopAt(pictureOf(itempage_, item));
      panel.nth("itembt", item).onRelease([this, item] {
        game.click();
        // A locked item still clicks, but leaves the slot as it was.
        if (owned(item)) rec.decor[itempage_] = item;
      });
    }
  }

  // Slots follow one another in blocks of 20 frames: item 5 of slot 3 is frame 45.
  static Whole pictureOf(int slot, Whole item) { return saturatingSum(Whole{picturesPerSlot} * (slot - 1), item); }

  // The swimsuits come first in `d`.
  bool owned(int item) const { return rec.d[itemsPerSlot * itempage_ + item] == yes; }

  int itempage_ = 1;  // the slot whose items are shown
};

}  // namespace

void addDecorationEditor(Game& game) { game.add<DecorationEditor>(); }

}  // namespace solvane
