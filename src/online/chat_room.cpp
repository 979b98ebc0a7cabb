// The chat room: polls its channel on a schedule of frames, shows a hundred lines ten to a page, and sends the
// player's words or sticker in the player's colours.
#include <algorithm>
#include <array>
#include <optional>

#include "app/figure.h"
#include "app/numbers.h"
#include "app/overlays.h"
#include "online/online.h"
#include "online/received.h"
#include "services/protocol.h"

namespace solvane {
namespace {

constexpr int rowsOnPage = 10;
// Rows run from 0 to 100, the bounds of the `Family<Text, 0, 100>` columns, so an array of marks
// needs `lastRow + 1`, or 101, places. The ten pages show rows 0 to 99.
constexpr int lastRow = 100;
// Two full sticker pages of 12 cells and 3 cells on the last give stickers 1 to 27.
constexpr Whole chatPages = 10, stickerPages = 3, cellsOnPage = 12, cellsOnLastPage = 3;
// Counted in steps of `loopchat`. `sendCooldown` has to outlast the three steps for which
// `armSend` holds a line back, or a second send could be armed before the first is posted.
constexpr Whole sendCooldown = 90, fetchEvery = 120, fetchAfterSend = 5, fetchAfterChannelChange = 15;
constexpr Whole noSticker = 1;
constexpr Whole tapsToShowIds = 5;  // on the hidden button, to show or hide the players' numbers
// `setUp` starts `starttimer` at 24, so the count meets 20 on the fourth step, and the first fetch
// goes out in that same step.
constexpr Whole firstFetchAt = 20;  // on `starttimer`'s way down

// `leaderload`
constexpr int64_t loading = 2, failed = 3, done = 4;

// Most handlers only set flags and timers in `rec`, and `loopchat` acts on them once a step: it
// counts down, opens or closes the typing popup, fetches, posts and redraws. Replies come back
// through callbacks, which fill the row columns and raise `changepage` for the next step to draw.
class ChatRoom : public Feature {
public:
  explicit ChatRoom(Game& owner) : Feature(owner) {
    const Table& palette = game.platform.assets.table("chat_palette");
    // Bounded by the table and by the array, so a longer table cannot write past the tenth colour.
    for (std::size_t row = 0; row < palette.size() && row < palette_.size(); ++row) {
      palette_[row] = colourOf(palette.text(row, "hex"));
    }
    game.addScreen("chatroom", Screen::chatroom, [this] { setUp(); });
    game.onCue("openChannelList", [this](const Clip& list) { openChannelList(list); });
    game.onCue("openTyping", [this](const Clip& popup) { openTyping(popup); });
    game.onCue("openColourPicker", [this](const Clip& picker) { openColourPicker(picker); });
    game.onCue("openStickers", [this](const Clip& picker) { openStickers(picker); });
  }

private:
  // Skips the first character and reads three pairs of hex digits: "#ff8000" gives 1, 128 / 255
  // and 0. `std::stoi` throws on a pair that does not start with a hex digit, so the table must be
  // well formed.
  static Colour colourOf(const std::string& hex) {
    const auto channel = [&](int at) {
      return std::stoi(hex.substr(static_cast<std::size_t>(at), 2), nullptr, 16) / 255.0;
    };
    return {channel(1), channel(3), channel(5)};
  }

  // A value outside 1 to 10 is no colour.
  std::optional<Colour> paletteColour(double index) const {
    // The range is tested first, so that a huge number from a reply is turned away before the cast
    // to int, which could not hold it. 2.5 fails the last test, and 10 reads `palette_[9]`.
    if (index < 1 || index > 10 || index != static_cast<int>(index)) return std::nullopt;
    return palette_[static_cast<std::size_t>(index) - 1];
  }
  // An index that is no colour leaves the text in the colour it had.
  void paint(const Clip& text, double index) const {
    if (const auto colour = paletteColour(index)) text.setTextColour(*colour);
  }

  // Puts back all that a visit changes, since `rec` and this object keep their values from one
  // visit to the next.
  void setUp() {
    fadeIn(root, Fade::quick);
    game.jukebox.changeTune(solvanemusicx);
    rec.maxpages = 1;
    rec.turnon = no;
    rec.myaccount = rec.o19;
    root["leaderload"].stopAt(loading);
    rec.starttimer = 24;
    // The first step of `loopchat` brings this to 0, so the player may send almost at once.
    rec.sendtimer = 1;
    rec.datatext = 1;
    rec.getchat = no;
    // Long enough that the regular countdown does not fetch before `starttimer` cuts it to 1.
    rec.getchattimer = 60;
    rec.startgoatimerx = 3;
    rec.page = 1;
    rec.addnum = 0;
    rec.changepage = no;
    rec.secretnum = tapsToShowIds;
    rec.sticker = noSticker;
    rec.starttype = no;
    root["chatpopup"].hide();
    rec.startgoa = no;
    if (rec.o28 != yes) {
      root["setname"].open();
    } else {
      root["setname"].close();
    }
    rec.refreshpage = yes;
    root["localnote"].setVisible(game.platform.web.onThisDevice(Server::community));

    const Clip box = root["chatbox"];
    root["chatclosebt"].onRelease([this] { chatclosebtx(); });
    box["channelx"].onRelease([this] {
      game.click();
      root["channelgo"].open();
    });
    box["typebt"].onRelease([this] {
      game.click();
      root["chatbox"]["typetext"].setText("");
      rec.starttype = yes;
    });
    box["colorbt"].onRelease([this] {
      game.click();
      root["chatcolors"].open();
    });
    root["secretbt"].onRelease([this] { secretbtx(); });
    root["chatpopup"]["chatx"].onEnter([this] { chatpopupx(); });
    root.addStep("loopchat", [this] { loopchat(); });
    box["stickerbt"].onRelease([this] {
      game.click();
      root["stickersall"].open();
    });
    box["leftbt"].onRelease([this] { turnPage(+1); });
    box["rightbt"].onRelease([this] { turnPage(-1); });
    box["sendbt"].onRelease([this] { sendbtx(); });
    box["sendbt"].pressableWhile([this] { return maySend(); });

    resetRows();
    // An empty source holds no rows, while one that has been read holds 110 texts, so the two
    // cannot be equal and the first `drawPage` of the visit writes the page.
    shownPage_ = {};
  }

  // Names and words reset to nothing and the numbers to "1", the same values that `showResultx`
  // gives a row that a reply lacks. An empty `rowsReceived_` means that no reply has been read,
  // which differs from a reply without rows.
  void resetRows() {
    for (int row = 0; row <= lastRow; ++row) {
      rec.cname[row] = rec.chatOf[row] = "";
      for (auto* family : rowNumbers()) (*family)[row] = "1";
    }
    rowsReceived_.reset();
  }

  // The order is that of `keys` in `showResultx`, which pairs the two lists by position. A column
  // added or moved here must be added or moved there too.
  std::array<Family<Text, 0, 100>*, 9> rowNumbers() {
    return {&rec.cunitx,      &rec.cskintonex,  &rec.clevelnum,     &rec.stickerOf, &rec.accountxOf,
            &rec.namecolorOf, &rec.chatcolorOf, &rec.bubblecolorOf, &rec.timex};
  }

  void chatclosebtx() {
    game.click();
    rec.musicplay = yes;
    fadeIn(root, Fade::slow);
    game.jump("home");
  }

  // The fifth tap shows the numbers and starts the count again at 5. The next tap brings it to 4
  // and so hides them. `drawPage` sees the change because `turnon` is part of `PageSource`.
  void secretbtx() {
    if (--rec.secretnum < 1) {
      rec.turnon = yes;
      rec.secretnum = tapsToShowIds;
    } else {
      rec.turnon = no;
    }
  }

  // Wraps at both ends: from page 10 one more is page 1, and from page 1 one less is page 10.
  // Until the first `drawPage` sets `maxpages` to 10 it is 1, so a turn before then stays on page
  // 1 but still asks for a draw.
  void turnPage(Whole by) {
    game.click();
    rec.page += by;
    if (rec.page > rec.maxpages) rec.page = 1;
    if (rec.page < 1) rec.page = rec.maxpages;
    rec.changepage = yes;
  }

  std::string typed() const { return root["chatbox"]["typetext"].text(); }

  // A sticker may go without words; with no sticker chosen there must be words. Either way the
  // cooldown must have run out.
  bool maySend() const {
    return rec.sendtimer < 1 && ((rec.sticker == noSticker && hasWords(typed())) || rec.sticker > noSticker);
  }

  // The line is not posted here. `loopchat` counts `startgoatimerx` from 3 to 0 and posts on the
  // third step, while `sendtimer` already blocks another send.
  void armSend() {
    game.click();
    rec.startgoatimerx = 3;
    rec.startgoa = yes;
    rec.sendtimer = sendCooldown;
  }

  void sendbtx() {
    if (maySend()) armSend();
  }

  // Enter in the typing popup. What was typed since the last frame goes along.
  void chatpopupx() {
    // During the cooldown Enter does nothing, and the popup stays open with its words.
    if (rec.starttype != yes || rec.sendtimer >= 1) return;
    // Must come before `maySend`, which judges the text in the chat box and not that in the popup.
    takeTyped();
    if (maySend()) armSend();
    // Reached with or without a send, so Enter on an empty line just closes the popup.
    rec.starttype = no;
  }

  void takeTyped() { root["chatbox"]["typetext"].setText(root["chatpopup"]["chatx"].text()); }

  void loopchat() {
    // The step stays attached after the player leaves, so timers, fetches and posts all stop here
    // on another screen.
    if (rec.mapx != Screen::chatroom) return;
    const Clip box = root["chatbox"];
    // The count rests at -1, so this early fetch happens once a visit.
    if (rec.starttimer > -1 && --rec.starttimer == firstFetchAt) rec.getchattimer = 1;
    if (rec.sendtimer > -1) --rec.sendtimer;

    if (rec.channel >= 1 && rec.channel <= protocol::channels) box["channelx"]["channelname"].setValues(rec.channel);
    box["pageshow"]["pagex"].stopAt(rec.page);
    box["stickers"]["stickerx"].stopAt(rec.sticker);

    const Clip popup = root["chatpopup"];
    // `starttype` decides on each step whether the popup is open. A handler that closes the popup
    // must therefore set it to `no`, or the next step opens it again.
    if (rec.starttype == no) {
      popup.hide();
      popup.close();
    } else if (rec.starttype == yes) {
      popup.show();
      popup.open();
      takeTyped();
    }

    // Other code brings the next fetch forward by writing a small number here: 5 after a send, 15
    // after a change of channel. Otherwise 120 steps pass between fetches.
    if (--rec.getchattimer < 1) {
      rec.getchat = yes;
      rec.getchattimer = fetchEvery;
    }
    if (rec.getchat == yes) {
      fetchChannel();
      rec.getchat = no;
    }

    if (rec.startgoa == yes) {
      --rec.startgoatimerx;
      // Built on each step of the wait, but only the form of the last one is posted, so the line
      // carries the fields as they stand at that moment.
      const Form line = lineForm();
      if (rec.startgoatimerx < 1) {
        postLine(line);
        rec.startgoa = no;
      }
    }

    // Painted on each step, so a colour picked in the chooser shows at once in the samples, the
    // typing fields and the bubbles.
    const Clip picker = root["chatcolors"];
    paint(picker["namex"], static_cast<double>(rec.namecolor));
    for (const Clip& text : {box["typetext"], popup["chatx"], picker["chatx"]})
      paint(text, static_cast<double>(rec.chatcolor));
    const Clip swatches = box["colorsx"];
    swatches["color1"].stopAt(rec.namecolor);
    swatches["color2"].stopAt(rec.chatcolor);
    swatches["color3"].stopAt(rec.bubblecolor);
    for (const Clip& bubble : {box["bubblex"], popup["bubblex"], picker["bubblex"]}) bubble.stopAt(rec.bubblecolor);

    // Only `setUp` clears `changepage`. Once a reply or a page turn has raised it, `drawPage` runs
    // on each step, and its comparison with the page already shown keeps that cheap.
    if (rec.changepage == yes) drawPage();
  }

  // The first unit of the party stands for the player: its head and its skin tone become the
  // avatar beside the line.
  Form lineForm() const {
    const Whole leader = rec.unitx[1];
    return {{"namex", rec.namex},
            {"chatx", wordsToSend(typed())},
            {"unitx", std::to_string(headFrameOf(leader))},
            {"skintonex", std::to_string(rec.skintone[leader])},
            {"levelnum", std::to_string(rec.levelnum)},
            {"stickerx", std::to_string(rec.sticker)},
            {"accountx", std::to_string(rec.myaccount)},
            {"channelx", std::to_string(rec.channel)},
            {"namecolor", std::to_string(rec.namecolor)},
            {"chatcolor", std::to_string(rec.chatcolor)},
            {"bubblecolor", std::to_string(rec.bubblecolor)}};
  }

  void postLine(const Form& line) {
    game.platform.web.post({Server::community, std::string(protocol::postChat), line}, [this](const WebReply& reply) {
      if (reply.succeeded()) {
        // The player's own line appears by the channel being read again five steps later. It is
        // not added to the rows here.
        rec.getchattimer = fetchAfterSend;  // handleLoadSuccessfulaa
        root["chatbox"]["typetext"].setText("");
        rec.page = 1;
        rec.sticker = noSticker;
      } else {
        root["chatbox"]["typetext"].setText(failedToSend);  // handleLoadErrora
      }
    });
  }

  void fetchChannel() {
    Form form{{"systemCall", "1"}};
    // With a channel out of range the request goes without `channelCall`.
    if (rec.channel >= 1 && rec.channel <= protocol::channels)
      form.emplace_back("channelCall", std::to_string(rec.channel));
    game.platform.web.post({Server::community, std::string(protocol::fetchChat), form}, [this](const WebReply& reply) {
      // A reply that arrives but cannot be decoded is treated like one that failed.
      const std::optional<Form> rows = reply.succeeded() ? decodeForm(reply.body) : std::nullopt;
      if (!rows) {
        root["leaderload"].stopAt(failed);  // handleLoadErrorax
        // `changepage` is still `no` only while no page has been asked for. Later failures leave
        // the lines already on show in place.
        if (rec.changepage != yes) showUnreachable();
        return;
      }
      showResultx(*rows);
    });
  }

  // A row that the reply lacks takes its reset values and is not shown.
  void showResultx(const Form& reply) {
    // Starts with all marks false. A row is marked by its name key being there, so a row with an
    // empty name still counts as received.
    rowsReceived_.emplace();
    const auto numbers = rowNumbers();
    for (int row = 0; row <= lastRow; ++row) {
      const std::string n = std::to_string(row);
      (*rowsReceived_)[static_cast<std::size_t>(row)] = findIn(reply, "namex" + n) != nullptr;
      rec.chatOf[row] = valueOr(reply, "chatx" + n, "");
      rec.cname[row] = valueOr(reply, "namex" + n, "");
      constexpr std::array<std::string_view, 9> keys{"unitx",     "skintonex", "levelnum",    "stickerx", "accountx",
                                                     "namecolor", "chatcolor", "bubblecolor", "timex"};
      for (std::size_t k = 0; k < keys.size(); ++k) (*numbers[k])[row] = valueOr(reply, std::string(keys[k]) + n, "1");
    }
    // Set by `setUp` and by a change of channel. The regular fetches find it `no` and do not
    // replay the loading clip.
    if (rec.refreshpage == yes) {
      root["leaderload"].playFrom(done);
      rec.refreshpage = no;
    }
    rec.changepage = yes;
  }

  // What a page shows, in the order that `drawPage` reads it, so that it is written again only when this changes.
  struct PageSource {
    Node* box = nullptr;
    Whole page = 0, turnon = 0;
    std::optional<std::array<bool, lastRow + 1>> received;
    std::vector<Text> rows;

    // Compares member by member. Anything new that `drawPage` writes from must be added here and
    // filled in `readPageSource`, or a change in it will not reach the screen.
    bool operator==(const PageSource&) const = default;
  };

  void readPageSource(const Clip& box, PageSource& source) const {
    source.box = box.node();
    source.page = rec.page;
    source.turnon = rec.turnon;
    source.received = rowsReceived_;
    const std::array<const Family<Text, 0, 100>*, 11> columns{
        &rec.cname,      &rec.chatOf,        &rec.clevelnum, &rec.stickerOf,   &rec.accountxOf, &rec.cunitx,
        &rec.cskintonex, &rec.bubblecolorOf, &rec.timex,     &rec.namecolorOf, &rec.chatcolorOf};
    // Ten rows of eleven columns, 110 texts. The vector keeps its storage between calls, so later
    // steps do not allocate it anew.
    source.rows.resize(rowsOnPage * columns.size());
    auto into = source.rows.begin();
    for (int slot = 0; slot < rowsOnPage; ++slot) {
      for (const auto* column : columns) *into++ = (*column)[rec.addnum + slot];
    }
  }

  void drawPage() {
    rec.maxpages = chatPages;
    // Must be set before `readPageSource`, which reads rows from `addnum` on. Page 3 gives 20 and
    // so rows 20 to 29.
    rec.addnum = 10 * (rec.page - 1);
    const Clip box = root["chatbox"];
    readPageSource(box, nextPage_);
    if (nextPage_ == shownPage_) return;
    // The new page becomes the shown one, and the old one's storage is reused for the next
    // reading.
    std::swap(nextPage_, shownPage_);
    bool pageShowsRows = false;
    for (int slot = 0; slot < rowsOnPage; ++slot) {
      const int row = static_cast<int>(rec.addnum) + slot;
      const Clip line = box.nth("chat", slot);
      const bool shown =
          !rowsReceived_ || (row >= 0 && row <= lastRow && (*rowsReceived_)[static_cast<std::size_t>(row)]);
      line.setVisible(shown);
      pageShowsRows = pageShowsRows || shown;
      // A line has two pairs of fields. Sticker 1 means none and uses `namex` and `chatx`;
      // anything else, unreadable text included, uses the second pair beside the sticker. The pair
      // not used is emptied, since the same clip may have held a line of the other kind.
      const std::optional<double> sticker = numberIn(rec.stickerOf[row]);
      const bool textLayout = sticker && *sticker == 1;
      line[textLayout ? "namex" : "namex2"].setValues(rec.cname[row], rec.clevelnum[row]);
      line[textLayout ? "chatx" : "chatx2"].setText(rec.chatOf[row]);
      line[textLayout ? "namex2" : "namex"].setText("");
      line[textLayout ? "chatx2" : "chatx"].setText("");
      line["stickerx"].setVisible(!textLayout);
      line["idx"].setText(rec.turnon == yes ? addComma(std::string_view(rec.accountxOf[row])) : "");
      const Clip avatar = line["avatarx"];
      drawhead(avatar, frameOf(rec.cunitx[row]), frameOf(rec.cskintonex[row]));
      avatar["bgx"].stopAt(frameOf(rec.bubblecolorOf[row]));
      line["timex"].setText(rec.timex[row]);
      line["bubblex"].stopAt(frameOf(rec.bubblecolorOf[row]));
      // 0 is no colour, so an unreadable number leaves the text as it was painted before.
      const double nameColour = numberIn(rec.namecolorOf[row]).value_or(0);
      const double wordsColour = numberIn(rec.chatcolorOf[row]).value_or(0);
      for (const char* text : {"namex", "namex2", "timex"}) paint(line[text], nameColour);
      for (const char* text : {"chatx", "chatx2"}) paint(line[text], wordsColour);
      line["stickerx"].stopAt(frameOf(rec.stickerOf[row]));
    }
    showQuiet(box["nomessages"], pageShowsRows);
  }

  // Until a page is drawn the rows stay hidden; if the channel cannot be read by then, the panel says so.
  void showUnreachable() const {
    const Clip quiet = root["chatbox"]["nomessages"];
    quiet.show();
    quiet.stopAt("unreachable");
  }

  // An empty page says whether the channel is quiet or the player has paged past its last line.
  void showQuiet(const Clip& quiet, bool pageShowsRows) const {
    quiet.setVisible(!pageShowsRows);
    if (pageShowsRows) return;
    // `rowsReceived_` holds a value here, because without a reply each slot counts as shown and
    // the function has returned. With 25 lines received, page 4 shows none and says "end".
    const bool channelQuiet =
        std::none_of(rowsReceived_->begin(), rowsReceived_->end(), [](bool held) { return held; });
    quiet.stopAt(channelQuiet ? "empty" : "end");
  }

  void openChannelList(const Clip& list) {
    list["selected"].stopAt(rec.channel);
    list["closebt"].onRelease([list] { list.close(); });
    for (int channel = 1; channel <= protocol::channels; ++channel) {
      list.nth("channelbt", channel).onRelease([this, list, channel] {
        if (rec.channel == channel) return;
        // Lets the first reply from the new channel play the loading clip to its end.
        rec.refreshpage = yes;
        rec.channel = channel;
        root["leaderload"].stopAt(loading);
        rec.getchattimer = fetchAfterChannelChange;
        list["selected"].stopAt(channel);
        list.close();
      });
      list.nth("channelbt", channel).pressableWhile([this, channel] { return rec.channel != channel; });
    }
  }

  void openTyping(const Clip& popup) {
    popup["chatx"].focus();
    popup["chatx"].setText("");
    popup["closebt"].onRelease([this, popup] {
      // Keeps the words for the send button of the chat box, as closing does not send them.
      if (rec.starttype == yes) takeTyped();
      rec.starttype = no;
      popup.close();
    });
  }

  void openColourPicker(const Clip& picker) {
    picker["closebt"].onRelease([this, picker] {
      game.click();
      rec.savegame = yes;
      picker.close();
    });
    picker["selectcolor1"].stopAt(rec.namecolor);
    picker["selectcolor2"].stopAt(rec.chatcolor);
    picker["selectcolor3"].stopAt(rec.bubblecolor);
    const std::array<std::pair<const char*, Whole*>, 3> rows{
        {{"namecolorbt", &rec.namecolor}, {"chatcolorbt", &rec.chatcolor}, {"bubblecolorbt", &rec.bubblecolor}}};
    for (std::size_t row = 0; row < rows.size(); ++row) {
      for (int choice = 1; choice <= 10; ++choice) {
        // `field` points into `rec`, so a choice takes effect at once. Closing the picker only
        // asks for the game to be saved.
        picker.nth(rows[row].first, choice).onRelease([this, picker, row, choice, field = rows[row].second] {
          game.click();
          *field = choice;
          picker.nth("selectcolor", static_cast<int64_t>(row) + 1).stopAt(choice);
        });
      }
    }
  }

  // The picker's own fields.
  struct StickerPicker {
    Clip clip;
    Whole page = 1, offset = 0;
    bool closing = false;
  };

  void openStickers(const Clip& picker) {
    stickers_ = {picker, 1, 0, false};
    // Opens on the page of the chosen sticker: 13 and 24 give page 2, 25 gives page 3. A sticker
    // outside 13 to 36 opens page 1.
    if (rec.sticker > cellsOnPage && rec.sticker <= stickerPages * cellsOnPage) {
      stickers_.page = (rec.sticker - 1) / cellsOnPage + 1;
    }
    picker["closebt"].onRelease([this] {
      game.click();
      closeStickers();
    });
    picker["rightbt"].onRelease([this] { turnStickers(+1); });
    picker["leftbt"].onRelease([this] { turnStickers(-1); });
    for (int cell = 1; cell <= cellsOnPage; ++cell) {
      picker.nth("stickerbt", cell).onRelease([this, cell] {
        // `offset` moves only in `stickerStep`, so a press takes the sticker that the cell was
        // last drawn with, even if the page has been turned since. On page 2, cell 3 gives 15.
        rec.sticker = cell + stickers_.offset;
        // The next step marks the choice, then clicks and closes.
        stickers_.closing = true;
      });
    }
    picker.addStep("loopx", [this] { stickerStep(); });
  }

  void turnStickers(Whole by) {
    game.click();
    stickers_.page += by;
    if (stickers_.page > stickerPages) stickers_.page = 1;
    if (stickers_.page < 1) stickers_.page = stickerPages;
  }

  void closeStickers() {
    // The step goes first, so it does not run on a closed picker.
    stickers_.clip.removeStep("loopx");
    stickers_.clip.close();
  }

  void stickerStep() {
    const Clip picker = stickers_.clip;
    picker["pagex"]["pagenum"].setValues(stickers_.page, stickerPages);
    stickers_.offset = cellsOnPage * (stickers_.page - 1);
    const bool marked = rec.sticker >= stickers_.offset + 1 && rec.sticker <= stickers_.offset + cellsOnPage;
    if (marked) {
      picker["selected"].stopAt(rec.sticker - stickers_.offset);
    } else {
      picker["selected"].stopAt("none");
    }
    for (int cell = 1; cell <= cellsOnPage; ++cell) {
      // The last page shows cells 1 to 3 only and hides the rest with their buttons.
      const bool shown = stickers_.page < stickerPages || cell <= cellsOnLastPage;
      picker.nth("stickerbt", cell).setVisible(shown);
      picker.nth("stickerx", cell).setVisible(shown);
      if (shown) picker.nth("stickerx", cell).stopAt(cell + stickers_.offset);
    }
    if (stickers_.closing) {
      game.click();
      closeStickers();
    }
  }

  std::array<Colour, 10> palette_{};
  std::optional<std::array<bool, lastRow + 1>> rowsReceived_;  // of the last reply read this visit
  PageSource shownPage_, nextPage_;
  StickerPicker stickers_;
};

}  // namespace

void addChatRoom(Game& game) { game.add<ChatRoom>(); }

}  // namespace solvane
