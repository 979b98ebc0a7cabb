// The three account dialogs: restore on the title, transfer and redeem in the options panel. Their replies count
// even after the dialog has been closed.
#include "app/numbers.h"
#include "online/account_record.h"
#include "online/keypad.h"
#include "online/online.h"
#include "online/received.h"
#include "services/checks.h"
#include "services/protocol.h"
#include "settings.h"
#include "state/saturating.h"

namespace solvane {
namespace {

constexpr Whole mostTransfers = 20;

// `resultx` of the restore dialog, and its icon `dataxx`.
constexpr int64_t resultShown = 2;
constexpr int64_t successIcon = 1, failureIcon = 2;
constexpr int successForm = 1, failureForm = 2;  // of the result's words

// `resultx` of the redeem dialog.
constexpr int64_t grantShown = 2, refusalShown = 3;

// `transfer`, and on its done frame `sent`
constexpr int64_t ready = 1, transferred = 2, notTransferred = 3;
constexpr int64_t answered = 1, used = 2;

// `tpro`, `inprogress`
constexpr int64_t idle = 1, underWay = 2;

// Counts a failure reply; the eleventh in a run of the app closes it.
bool countFailure(Game& game) {
  if (game.rec.fails < 1) {
    game.platform.exit(0);
    return false;
  }
  --game.rec.fails;
  return true;
}

class RestoreDialog : public Feature {
public:
  explicit RestoreDialog(Game& owner) : Feature(owner) {
    game.onCue("openRestore", [this](const Clip& dialog) { open(dialog); });
    game.onCue("closeRestore", [this](const Clip&) { keypad_.close(); });
  }

private:
  void open(const Clip& dialog) {
    dialog_ = dialog;
    keypad_.open(game, dialog);
    password_.clear();
    dialog["resultx"].close();
    game.closeOnRelease(dialog["closebt"], dialog);
    dialog["namebt"].onRelease([this] {
      game.click();
      dialog_["password"].setText("");
      dialog_["password"].focus();
    });
    dialog["restorebt"].onRelease([this] { restorebtx(); });
    dialog["resultx"].onRelease([this] { resultxx(); });
    root.addStep("loopfd", [this] { loopfd(); });
  }

  void loopfd() {
    if (!keypad_.isOpen() || !dialog_) return;
    keypad_.step(dialog_, dialog_["restorebta"]);
    if (keypad_.full()) password_ = dialog_["password"].text();  // `finalpass`
  }

  void restorebtx() {
    if (!keypad_.full()) return;
    game.click();
    game.platform.web.post(
        {Server::account,
         std::string(protocol::logIn),
         {{"systemCall", "checkLogin"}, {"accountx", std::to_string(keypad_.number())}, {"passx", password_}}},
        [this](const WebReply& reply) {
          if (reply.succeeded()) answered(decodeForm(reply.body).value_or(Form{}));
        });
  }

  void answered(const Form& reply) {
    rec.datatext = accountWhole(reply, "systemResult").value_or(0);
    if (rec.datatext == protocol::granted && !isPlayableReply(reply)) {
      rec.datatext = protocol::refused;  // a record that cannot be played is not taken, nor counted
      return showResult();
    }
    if (rec.datatext == protocol::granted) {
      takeAccountRecord(rec, reply);
      if (!game.jukebox.musicOn()) game.jukebox.stopTune();
      rec.savegame = yes;
      showResult();
    } else if (rec.datatext == protocol::refused) {
      showResult();
      countFailure(game);
    }
  }

  void showResult() {
    if (!dialog_) return;
    const Clip panel = dialog_["resultx"];
    panel.stopAt(resultShown);
    const bool success = rec.datatext == protocol::granted;
    panel["datax"].setForm(success ? successForm : failureForm);
    panel["dataxx"].stopAt(success ? successIcon : failureIcon);
  }

  void resultxx() {
    if (!keypad_.full()) return;
    game.click();
    if (rec.datatext == protocol::refused) {
      dialog_["resultx"].close();
    } else if (rec.datatext == protocol::granted) {
      dialog_["resultx"].close();
      root["fadeout"].playFrom("start");
      dialog_.close();
    }
  }

  Clip dialog_;
  Keypad keypad_;
  std::string password_;
};

class TransferDialog : public Feature {
public:
  explicit TransferDialog(Game& owner) : Feature(owner) {
    game.onCue("openTransfer", [this](const Clip& dialog) { open(dialog); });
    game.onCue("showTransferPassword", [this](const Clip& dialog) { showStoredPassword(dialog); });
  }

private:
  enum class Outcome { none, succeeded, failed };

  void open(const Clip& dialog) {
    dialog_ = dialog;
    armed_ = false;
    countdown_ = 3;
    if (rec.transferonce == no && !armed_) outcome_ = Outcome::none;  // a new visit of the title
    const Whole left = rec.o30 <= 1 ? mostTransfers : rec.o30 <= mostTransfers ? mostTransfers + 1 - rec.o30 : 0;
    dialog["attempts"].setValues(left, mostTransfers);
    if (rec.transferonce == yes) {
      dialog["transfer"]["tapper"].hide();
      // A transfer started in this visit of the title shows as done, unless its post is known to have failed; as sent
      // only once the server has answered, as one still on its way, or cut short by a close, may never arrive.
      dialog["transfer"].stopAt(outcome_ == Outcome::failed ? notTransferred : transferred);
      dialog["transfer"]["sent"].stopAt(outcome_ == Outcome::succeeded ? answered : used);
      dialog["attempts"].hide();
    } else {
      dialog["transfer"]["tapper"].setVisible(rec.o30 <= mostTransfers);
      dialog["transfer"].stopAt(ready);
      dialog["attempts"].show();
    }
    dialog["namebt"].onRelease([this] {
      game.click();
      dialog_["pass"].setText("");
      dialog_["pass"].focus();
    });
    game.closeOnRelease(dialog["closebt"], dialog);
    dialog["numx"].setText(addComma(rec.accountx));
    dialog["localnote"].setVisible(game.platform.web.onThisDevice(Server::account));
    dialog["nopass"].hide();
    root.addStep("hyhyhyd", [this] { hyhyhyd(); });
    dialog["transferbt"].onRelease([this] { transferbtx(); });
    if (rec.o30 > 1) dialog.stopAt("again");
  }

  // The placeholder that a new game holds is nobody's password, and is never shown as one.
  void showStoredPassword(const Clip& dialog) {
    if (rec.passx != settings::placeholderPassword) dialog["pass"].setText(rec.passx);
  }

  bool isShown() const { return dialog_ && dialog_.frame() >= 2; }

  // A transfer is kept under its password, so one that the services would not keep it under, none or one that shows
  // nothing, is refused before it counts.
  void transferbtx() {
    if (rec.o30 > mostTransfers || rec.transferonce != no || armed_) return;
    const bool typed = services::isPassword(dialog_["pass"].text());
    dialog_["nopass"].setVisible(!typed);
    if (!typed) return;
    game.click();
    ++rec.o30;
    armed_ = true;
  }

  void hyhyhyd() {
    if (!isShown() || !armed_) return;
    --countdown_;
    dialog_["tpro"].stopAt(underWay);
    const std::string password = dialog_["pass"].text();
    const Form record = accountRecord(rec, password);
    rec.transferonce = yes;
    if (countdown_ >= 1) return;
    armed_ = false;
    // Emptied during the countdown: dropped, as a close would drop it.
    if (!services::isPassword(password)) {
      dialog_["tpro"].stopAt(idle);
      dialog_["nopass"].show();
      return;
    }
    game.platform.web.post({Server::account, std::string(protocol::registerAccount), record},
                           [this, password](const WebReply& reply) {
                             if (reply.succeeded()) {
                               transferSucceeded(password);
                             } else {
                               transferFailed();
                             }
                           });
  }

  // The password that was posted is the one kept, whatever the field shows by now.
  void transferSucceeded(const std::string& password) {
    outcome_ = Outcome::succeeded;
    rec.passx = password;
    rec.savegame = yes;
    if (!isShown()) return;
    dialog_["tpro"].stopAt(idle);
    dialog_["numx"].show();
    dialog_["transfer"]["tapper"].hide();
    dialog_["transfer"].stopAt(transferred);
    dialog_["transfer"]["sent"].stopAt(answered);
    dialog_["attempts"].hide();
    if (rec.o30 > 1) {
      dialog_.stopAt("again");
      showStoredPassword(dialog_);
    }
  }

  void transferFailed() {
    outcome_ = Outcome::failed;
    if (!isShown()) return;
    dialog_["tpro"].stopAt(idle);
    dialog_["transfer"]["tapper"].hide();
    dialog_["transfer"].stopAt(notTransferred);
    dialog_["attempts"].hide();
    dialog_["numx"].hide();
  }

  Clip dialog_;
  bool armed_ = false;   // the dialog's `startgo`
  Whole countdown_ = 3;  // its `startgotimer`
  Outcome outcome_ = Outcome::none;
};

class RedeemDialog : public Feature {
public:
  explicit RedeemDialog(Game& owner) : Feature(owner) {
    game.onCue("openRedeem", [this](const Clip& dialog) { open(dialog); });
    game.onCue("closeRedeem", [this](const Clip&) { keypad_.close(); });
  }

private:
  struct BuiltIn {
    Whole gems, shells;
  };
  static constexpr BuiltIn builtIns[] = {{50, 1000}, {100, 2000}, {200, 4000}};

  void open(const Clip& dialog) {
    dialog_ = dialog;
    keypad_.open(game, dialog);
    dialog["resultx"].close();
    dialog["inprogress"].stopAt(idle);
    game.closeOnRelease(dialog["closebt"], dialog);
    dialog["resultx"].onRelease([this] { resultxx(); });
    dialog["restorebt"].onRelease([this] { restorebtx(); });
    root.addStep("loopfdRedeem", [this] {
      if (keypad_.isOpen() && dialog_) keypad_.step(dialog_, dialog_["keypad"]["restorebt"]);
    });
  }

  Whole& usedFlag(int code) { return code == 1 ? rec.o25 : code == 2 ? rec.o26 : rec.o27; }

  void restorebtx() {
    if (!keypad_.full()) return;
    game.click();
    for (int code = 1; code <= 3; ++code) {
      if (rec.specialcode[code] != keypad_.number() || usedFlag(code) >= yes) continue;
      grant(builtIns[code - 1].gems, builtIns[code - 1].shells, 0, 0);
      usedFlag(code) = yes;
      rec.datatext = protocol::refused;  // so that a tap on the result leaves the dialog open
      rec.savegame = yes;
      return;
    }
    game.platform.web.post({Server::account,
                            std::string(protocol::redeemCode),
                            {{"systemCall", "checkLogin"}, {"promocode", std::to_string(keypad_.number())}}},
                           [this](const WebReply& reply) {
                             if (reply.succeeded()) answered(decodeForm(reply.body).value_or(Form{}));
                           });
    dialog_["inprogress"].stopAt(underWay);
  }

  void grant(Whole gems, Whole shells, Whole tickets, Whole tickets2) {
    rec.redeemgems = gems;
    rec.redeemshells = shells;
    rec.redeemtickets = tickets;
    rec.redeemtickets2 = tickets2;
    addTo(rec.o1, gems);
    addTo(rec.gold, shells);
    addTo(rec.o2, tickets);
    addTo(rec.o3, tickets2);
    if (!dialog_) return;
    const Clip panel = dialog_["resultx"];
    panel.stopAt(grantShown);
    panel["gemx"].setText(addCommaOrZero(gems));
    panel["coinx"].setText(addCommaOrZero(shells));
    panel["ticketsx1"].setText(addCommaOrZero(tickets));
    panel["ticketsx2"].setText(addCommaOrZero(tickets2));
  }

  void answered(const Form& reply) {
    rec.datatext = accountWhole(reply, "systemResult").value_or(0);
    const auto gems = accountWhole(reply, "xgems"), shells = accountWhole(reply, "xshells"),
               tickets = accountWhole(reply, "xtickets"), tickets2 = accountWhole(reply, "xtickets2");
    if (rec.datatext == protocol::granted) {
      if (gems && shells && tickets && tickets2) {
        grant(*gems, *shells, *tickets, *tickets2);
        rec.savegame = yes;
      } else {
        rec.datatext = protocol::refused;  // amounts out of range grant nothing, and are not counted
        dialog_["resultx"].stopAt(refusalShown);
      }
      dialog_["inprogress"].stopAt(idle);
    } else if (rec.datatext == protocol::refused) {
      dialog_["resultx"].stopAt(refusalShown);
      if (countFailure(game)) dialog_["inprogress"].stopAt(idle);
    }
  }

  void resultxx() {
    if (!keypad_.full()) return;
    game.click();
    if (rec.datatext == protocol::refused) {
      dialog_["resultx"].close();
    } else if (rec.datatext == protocol::granted) {
      dialog_.close();
    }
  }

  Clip dialog_;
  Keypad keypad_;
};

}  // namespace

void addAccountDialogs(Game& game) {
  game.add<RestoreDialog>();
  game.add<TransferDialog>();
  game.add<RedeemDialog>();
}

}  // namespace solvane
