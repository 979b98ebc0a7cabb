#include "online/online.h"
#include "services/checks.h"
#include "services/protocol.h"

namespace solvane {
namespace {

constexpr Whole renamePrice = 20;  // gems

class NameDialog : public Feature {
public:
  explicit NameDialog(Game& owner) : Feature(owner) {
    game.onCue("openNameDialog", [this](const Clip& dialog) { setUp(dialog); });
  }

private:
  void setUp(const Clip& dialog) {
    dialog_ = dialog;
    dialog["namexx"].setText(rec.namex);
    dialog["gemshow"].setVisible(renaming());
    dialog["notenough"].setVisible(renaming() && rec.o1 < renamePrice);
    dialog["badname"].hide();
    dialog["setnamebt"].onRelease([this] { setnamebtx(); });
    dialog["confirmbt"].onRelease([this] { confirmbtx(); });
    dialog["chatclosebt"].onRelease([this] { chatclosebtx(); });
  }

  bool renaming() const { return rec.o28 == yes; }

  void setnamebtx() {
    game.click();
    dialog_["badname"].hide();
    dialog_["namexx"].setText("");
    dialog_["namexx"].focus();
  }

  // `startgo` lets the leaderboard screen, which has been waiting for a name, submit the player's results. A name
  // that the board and the chat would refuse is not taken, nor paid for: the dialog says so and stays open.
  void confirmbtx() {
    game.click();
    if (renaming() && rec.o1 < renamePrice) return;
    const std::string name = dialog_["namexx"].text();
    if (!services::isShownText(name, protocol::longestName)) {
      dialog_["badname"].show();
      return;
    }
    if (renaming()) {
      rec.o1 -= renamePrice;
    } else {
      rec.startgo = rec.o28 = yes;
    }
    rec.namex = name;
    rec.savegame = yes;
    dialog_.close();
  }

  void chatclosebtx() {
    game.click();
    rec.startgo = yes;
    dialog_.close();
  }

  Clip dialog_;
};

}  // namespace

void addNameDialog(Game& game) { game.add<NameDialog>(); }

}  // namespace solvane
