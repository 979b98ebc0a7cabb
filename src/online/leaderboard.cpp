// The leaderboard screen: submits the player's results once a visit, then shows a board of a hundred players, ten to
// a page, with the chooser of boards and a player's profile.
#include <array>
#include <map>
#include <vector>

#include "app/figure.h"
#include "app/numbers.h"
#include "app/overlays.h"
#include "online/online.h"
#include "online/received.h"
#include "services/protocol.h"
#include "settings.h"
#include "state/saturating.h"

namespace solvane {
namespace {

constexpr int rowsOnPage = 10;
constexpr Whole tapsToShowIds = 5;  // on the hidden button, to show or hide the players' numbers
// The row columns hold 101 rows, 0 to 100, and `resetRows` fills them all. The ten pages show rows
// 0 to 99.
constexpr int firstRow = 0, lastRow = 100;
// Two chooser pages of ten buttons and one of five make 25 boards.
constexpr Whole boardPages = 10, chooserPages = 3, boardsOnLastChooserPage = 5;

// `leaderload`
constexpr int64_t loading = 2, failed = 3, done = 4;

// `star`: the medals of the first page, and that of every later one.
constexpr int64_t goldMedal = 6, silverMedal = 5, bronzeMedal = 4, plainMedal = 3;

// How a board is shown. `family` names the row column with its scores and must be a key of
// `rows_`; `grouped` says whether the score passes through `addComma`.
struct BoardLook {
  std::string title, prefix, family;
  bool grouped;
};

// A visit runs in order: `leadersubloop` posts the player's results, the success of that post
// raises `getleaderboard`, `leaderloop` then fetches the board, and `showResult` fills the row
// columns in `rec`. `leaderloop` draws the page from those columns on each step, so the buttons
// need only change `rec`.
class Leaderboard : public Feature {
public:
  explicit Leaderboard(Game& owner) : Feature(owner) {
    const Table& table = game.platform.assets.table("leaderboards");
    // The order of the table is the numbering of the boards: its first row is board 1, which
    // `boardShown` finds at index 0.
    for (std::size_t row = 0; row < table.size(); ++row) {
      boards_.push_back({table.text(row, "title"), table.text(row, "prefix"), table.text(row, "family"),
                         table.text(row, "grouped") == "yes"});
    }
    // These are the field names of the reply; `familyOf` turns them into the names of the columns.
    rowFamilies_ = protocol::scoreFields();
    rows_ = rowBuffers();
    game.addScreen("ranking", Screen::ranking, [this] { setUp(); });
    game.onCue("openBoardChooser", [this](const Clip& chooser) { openChooser(chooser); });
    game.onCue("openProfile", [this](const Clip& profile) { openProfile(profile); });
  }

private:
  // The family of row buffers that holds a reply key's values: "namex" goes to `lname`, "arena1" to `larena1x`.
  static std::string familyOf(const std::string& field) {
    if (field == "namex") return "lname";
    // The names of these two groups also end in "x" as columns: "highscore3" goes to
    // `lhighscore3x`, while "levelnum" goes to `llevelnum`.
    const bool marked = field.starts_with("arena") || field.starts_with("highscore");
    return "l" + field + (marked ? "x" : "");
  }

  using Rows = Family<Text, 0, 100>;

  // `at` throws on an unknown name, so a field that `protocol::scoreFields` lists or a family in
  // the boards table needs an entry in `rowBuffers`.
  Text& rowValue(const std::string& family, int row) { return (*rows_.at(family))[row]; }

  // Ties the column names to the columns themselves. The map holds pointers into `rec` and owns
  // nothing.
  std::map<std::string, Rows*> rowBuffers() {
    std::map<std::string, Rows*> rows{{"lidx", &rec.lidx},
                                      {"lname", &rec.lname},
                                      {"lunitx", &rec.lunitx},
                                      {"lskintonex", &rec.lskintonex},
                                      {"llevelnum", &rec.llevelnum},
                                      {"ltotalrelay", &rec.ltotalrelay},
                                      {"ltotalpulls", &rec.ltotalpulls},
                                      {"ltotalquestscompleted", &rec.ltotalquestscompleted},
                                      {"larena1x", &rec.larena1x},
                                      {"larena2x", &rec.larena2x},
                                      {"larena3x", &rec.larena3x},
                                      {"larena4x", &rec.larena4x},
                                      {"larena5x", &rec.larena5x},
                                      {"larena6x", &rec.larena6x},
                                      {"ltotalstory", &rec.ltotalstory},
                                      {"ltotalunits", &rec.ltotalunits},
                                      {"ltotalstats", &rec.ltotalstats}};
    // In the order of their numbers, since the loop below names each by its position: the first
    // becomes `lhighscore1x`, the last `lhighscore20x`.
    Rows* scores[] = {&rec.lhighscore1x,  &rec.lhighscore2x,  &rec.lhighscore3x,  &rec.lhighscore4x,
                      &rec.lhighscore5x,  &rec.lhighscore6x,  &rec.lhighscore7x,  &rec.lhighscore8x,
                      &rec.lhighscore9x,  &rec.lhighscore10x, &rec.lhighscore11x, &rec.lhighscore12x,
                      &rec.lhighscore13x, &rec.lhighscore14x, &rec.lhighscore15x, &rec.lhighscore16x,
                      &rec.lhighscore17x, &rec.lhighscore18x, &rec.lhighscore19x, &rec.lhighscore20x};
    for (int i = 1; i <= 20; ++i) rows["lhighscore" + std::to_string(i) + "x"] = scores[i - 1];
    return rows;
  }

  void setUp() {
    enterMenu(root, Page::other);
    rec.leaderpage = 1;
    rec.maxleaderpage = boardPages;
    rec.getleaderboard = no;
    rec.leaderpickx = 1;
    rec.leaderopen = no;
    rec.showleaderid = no;
    rec.secretnumx = tapsToShowIds;
    rec.selectleadpage = 1;
    rec.profilename = "";
    // The profile starts with the same "1" that an unfilled row holds.
    for (Text* field : {&rec.profileunit, &rec.profilelevel, &rec.profileskin, &rec.profilegacha, &rec.profileadventure,
                        &rec.profilerelay, &rec.profilestory, &rec.profileunits, &rec.profilestats}) {
      *field = "1";
    }
    rec.profilemini.fill("1");
    rec.profilerelayOf.fill("1");
    // Both totals are worked out here because `resultsForm` sends them. The story total takes 3
    // off, so `o14`, `o15` and `o16` at 4, 2 and 1 give 4.
    rec.totalstats = saturatingSum(rec.totalhp, rec.totalatk);
    rec.totalstory = saturatingSum(rec.o14, rec.o15, rec.o16, -3);
    root["leaderload"].stopAt(loading);
    root["localnote"].setVisible(game.platform.web.onThisDevice(Server::community));

    for (int i = 0; i < rowsOnPage; ++i) {
      root.nth("rank", i)["leadbt"].onRelease([this, i] { leadbtx(i); });
    }
    root["hidbt"].onRelease([this] { hidbtx(); });
    root["rankbackbt"].onRelease([this] { rankbackbtx(); });
    root["ranknextbt"].onRelease([this] { turnPage(+1); });
    root["rankprevbt"].onRelease([this] { turnPage(-1); });
    root["nextlebt"].onRelease([this] {
      game.click();
      root["selectleader"].open();
    });
    root["servicesbt"].onRelease([this] { servicesbtx(); });
    root.addStep("leaderloop", [this] { leaderloop(); });

    // The submission waits for the name dialog while the player has no name.
    rec.startgo = no;
    // Set even while `startgo` is `no`, since `leadersubloop` starts counting only once `startgo`
    // is `yes`.
    rec.startgotimer = 3;
    if (rec.o28 != yes) {
      root["setname"].open();
    } else {
      root["setname"].close();
      rec.startgo = yes;
    }
    root.addStep("leadersubloop", [this] { leadersubloop(); });

    resetRows();
  }

  // Gives each row the values that `showResult` uses for a missing one. With `rowsReceived_`
  // empty, `drawPage` shows all ten lines with these values until a reply is read.
  void resetRows() {
    for (const std::string& field : rowFamilies_) {
      const std::string family = familyOf(field);
      for (int row = firstRow; row <= lastRow; ++row) rowValue(family, row) = family == "lname" ? "Name" : "1";
    }
    rowsReceived_.reset();
  }

  // Notes only the slot, 0 to 9. `leaderloop` opens the profile on its next step, and
  // `copyProfile` adds the page's offset.
  void leadbtx(int row) {
    game.click();
    rec.leaderpickx = row;
    rec.leaderopen = yes;
  }

  // The fifth tap shows the numbers and restarts the count. The tap after it hides them again.
  void hidbtx() {
    if (--rec.secretnumx < 1) {
      rec.showleaderid = yes;
      rec.secretnumx = tapsToShowIds;
    } else {
      rec.showleaderid = no;
    }
  }

  void rankbackbtx() {
    static constexpr std::array<std::string_view, 5> returns{"home", "home", "minigames", "parade", "play"};
    // Picks the screen from which the player came. A `backe` outside the known range takes entry
    // 1, home.
    const Whole back = rec.backe >= RankingReturn::home && rec.backe <= RankingReturn::play ? rec.backe : 1;
    game.jump(returns[static_cast<std::size_t>(back)]);
    // The step is taken off here, and `setUp` adds it again on the next visit.
    root.removeStep("leaderloop");
  }

  // Wraps from page 10 to 1 and from 1 to 10. No redraw has to be asked for, as `leaderloop` draws
  // on each step.
  void turnPage(Whole by) {
    game.click();
    rec.leaderpage += by;
    if (rec.leaderpage > rec.maxleaderpage) rec.leaderpage = 1;
    if (rec.leaderpage < 1) rec.leaderpage = rec.maxleaderpage;
  }

  void servicesbtx() {
    game.click();
    // Matched with `settings::boardIds` by position, so the two lists must keep the same order and
    // length. The high scores go in pairs six apart: 1 and 7, 2 and 8, up to 6 and 12.
    const std::array<Whole, 23> scores{rec.levelnum,
                                       rec.totalpulls,
                                       rec.totalquestscompleted,
                                       rec.highscore[Score::minigameClears],
                                       rec.totalrelay,
                                       rec.highscore[1],
                                       rec.highscore[7],
                                       rec.highscore[2],
                                       rec.highscore[8],
                                       rec.highscore[3],
                                       rec.highscore[9],
                                       rec.highscore[4],
                                       rec.highscore[10],
                                       rec.highscore[5],
                                       rec.highscore[11],
                                       rec.highscore[6],
                                       rec.highscore[12],
                                       rec.arena[1],
                                       rec.arena[2],
                                       rec.arena[3],
                                       rec.arena[4],
                                       rec.arena[5],
                                       rec.arena[6]};
    GameServices& services = game.platform.gameServices();
    for (std::size_t i = 0; i < scores.size(); ++i) services.submitScore(settings::boardIds[i], scores[i]);
    services.signIn();
    services.showLeaderboards();
  }

  // The results go on the third frame that the screen shows with the submission armed, filled from that frame.
  void leadersubloop() {
    // Nothing is counted while the player is on another screen or the submission is not armed.
    if (rec.mapx != Screen::ranking || rec.startgo != yes) return;
    --rec.startgotimer;
    // Built on each of the three steps, but only the third one's form is posted: the count goes
    // from 3 to 2, 1 and 0.
    const Form results = resultsForm();
    if (rec.startgotimer >= 1) return;
    game.platform.web.post({Server::community, std::string(protocol::submitScores), results},
                           [this](const WebReply& reply) {
                             if (reply.succeeded()) {
                               // The board is asked for only after the results have been accepted,
                               // and not alongside them. If the submission fails, no board is
                               // fetched until the player picks one in the chooser.
                               rec.getleaderboard = yes;  // handleLoadSuccessful
                             } else {
                               root["leaderload"].stopAt(failed);  // handleLoadError
                             }
                           });
    // Disarmed without waiting for the reply, so a visit submits once whether or not the post
    // succeeds.
    rec.startgo = no;
    root.removeStep("leadersubloop");
  }

  // The avatar is that of the party's first unit, as in the chat room. `totalstory` and
  // `totalstats` are the sums that `setUp` made.
  Form resultsForm() const {
    const Whole leader = rec.unitx[1];
    Form form{{"idx", std::to_string(rec.o19)},
              {"namex", rec.namex},
              {"unitx", std::to_string(headFrameOf(leader))},
              {"skintonex", std::to_string(rec.skintone[leader])},
              {"levelnum", std::to_string(rec.levelnum)},
              {"totalrelay", std::to_string(rec.totalrelay)},
              {"totalpulls", std::to_string(rec.totalpulls)},
              {"totalquestscompleted", std::to_string(rec.totalquestscompleted)}};
    for (int i = 1; i <= 6; ++i) form.emplace_back("arena" + std::to_string(i), std::to_string(rec.arena[i]));
    for (int i = 1; i <= 20; ++i) form.emplace_back("highscore" + std::to_string(i), std::to_string(rec.highscore[i]));
    form.emplace_back("totalstory", std::to_string(rec.totalstory));
    form.emplace_back("totalunits", std::to_string(rec.totalunits));
    form.emplace_back("totalstats", std::to_string(rec.totalstats));
    return form;
  }

  void leaderloop() {
    if (rec.mapx != Screen::ranking) return;
    // Comes before `drawPage`, so `addnum` still belongs to the page that was on the screen when
    // the player tapped, even if the page has been turned since.
    if (rec.leaderopen == yes) copyProfile();
    if (rec.getleaderboard == yes) {
      fetchBoard();
      // Cleared after the request goes out, so each raising of the flag sends one fetch.
      rec.getleaderboard = no;
    }
    drawPage();
  }

  void copyProfile() {
    // On page 3 `addnum` is 20, so slot 4 gives row 24.
    const int row = static_cast<int>(rec.leaderpickx + rec.addnum);
    rec.profilename = rowValue("lname", row);
    rec.profileunit = rowValue("lunitx", row);
    rec.profilelevel = rowValue("llevelnum", row);
    rec.profileskin = rowValue("lskintonex", row);
    rec.profilegacha = rowValue("ltotalpulls", row);
    rec.profileadventure = rowValue("ltotalquestscompleted", row);
    rec.profilerelay = rowValue("ltotalrelay", row);
    // The profile takes the first 12 of the 20 high scores, and below it the six arena columns go
    // to `profilerelayOf`.
    for (int i = 1; i <= 12; ++i) rec.profilemini[i] = rowValue("lhighscore" + std::to_string(i) + "x", row);
    for (int i = 1; i <= 6; ++i) rec.profilerelayOf[i] = rowValue("larena" + std::to_string(i) + "x", row);
    rec.profilestory = rowValue("ltotalstory", row);
    rec.profileunits = rowValue("ltotalunits", row);
    rec.profilestats = rowValue("ltotalstats", row);
    // Opened after the fields are filled, because `openProfile` reads them from `rec`.
    root["leadprofile"].open();
    rec.leaderopen = no;
  }

  void fetchBoard() {
    game.platform.web.post({Server::community,
                            std::string(protocol::fetchBoard),
                            {{"systemCall", "1"}, {"leaderCall", std::to_string(rec.leaderboardpick)}}},
                           [this](const WebReply& reply) {
                             // A body that cannot be decoded counts as a failure, and the rows
                             // then stay as they were.
                             const std::optional<Form> rows = reply.succeeded() ? decodeForm(reply.body) : std::nullopt;
                             if (!rows) return root["leaderload"].stopAt(failed);  // handleLoadErrorx
                             showResult(*rows);
                           });
  }

  // A row that the reply lacks, as from a board of fewer players, takes its reset value and is not shown.
  void showResult(const Form& reply) {
    // All marks start false, and a row is marked when the reply has its name key, whatever the
    // name is.
    rowsReceived_.emplace();
    for (int row = 0; row < protocol::boardRows; ++row) {
      (*rowsReceived_)[static_cast<std::size_t>(row)] = findIn(reply, protocol::boardKey("namex", row)) != nullptr;
      for (const std::string& field : rowFamilies_) {
        const std::string family = familyOf(field);
        // Read for missing rows too, so that no values of a board shown earlier remain in them.
        rowValue(family, row) = valueOr(reply, protocol::boardKey(field, row), family == "lname" ? "Name" : "1");
      }
    }
    root["leaderload"].playFrom(done);
  }

  const BoardLook& boardShown() const {
    // A pick out of range shows as board 1. The boards table needs at least `protocol::boards`
    // rows, as the index below is not checked against its length.
    const Whole board = rec.leaderboardpick >= 1 && rec.leaderboardpick <= protocol::boards ? rec.leaderboardpick : 1;
    return boards_[static_cast<std::size_t>(board - 1)];
  }

  // An ungrouped score is shown as it came. A grouped one below 1 becomes "0", so "-5" shows as
  // the prefix and "0"; text that is no number goes on to `addComma`.
  static std::string scoreText(const BoardLook& board, const std::string& value) {
    if (!board.grouped) return board.prefix + value;
    const std::optional<double> number = numberIn(value);
    return board.prefix + (number && *number < 1 ? "0" : addComma(value));
  }

  // Runs on each step and writes all ten lines, so a turned page, a new reply or the hidden button
  // shows without any flag.
  void drawPage() {
    const Whole page = rec.leaderpage;
    rec.addnum = rowsOnPage * (page - 1);
    // The ranks at the foot of the page count from 1: page 3 shows 21 and 30.
    root["bottoma"]["rankx"].setValues(rec.addnum + 1, rec.addnum + rowsOnPage);
    const BoardLook& board = boardShown();
    root["leaderboardname"].setText(board.title);
    for (int i = 0; i < rowsOnPage; ++i) {
      const Clip line = root.nth("rank", i);
      const int row = static_cast<int>(rec.addnum) + i;
      // Before the first reply all lines show; after it, only the rows that the reply held.
      line.setVisible(!rowsReceived_ ||
                      (row >= 0 && row < protocol::boardRows && (*rowsReceived_)[static_cast<std::size_t>(row)]));
      line["rankx"].setValues(rec.addnum + i + 1);
      // On page 1 the first line has gold, the next two silver and the other seven bronze.
      line["star"].stopAt(page != 1 ? plainMedal : i == 0 ? goldMedal : i <= 2 ? silverMedal : bronzeMedal);
      line["namex"].setText(rowValue("lname", row));
      line["scorex"].setText(scoreText(board, rowValue(board.family, row)));
      drawhead(line["slotx"], frameOf(rowValue("lunitx", row)), frameOf(rowValue("lskintonex", row)));
      line["idx"].setText(rec.showleaderid == yes ? addComma(std::string_view(rowValue("lidx", row))) : "");
    }
  }

  void openChooser(const Clip& chooser) {
    // Kept because `turnChooser` and `pickBoard` run later from the handlers and need the same
    // clip.
    chooser_ = chooser;
    showChooserPage();
    game.closeOnRelease(chooser["closebt"], chooser);
    chooser["nextbt"].onRelease([this] { turnChooser(+1); });
    chooser["prevbt"].onRelease([this] { turnChooser(-1); });
    for (int button = 1; button <= 10; ++button) {
      chooser.nth("leaderbt", button).onRelease([this, button] { pickBoard(button); });
    }
  }

  void showChooserPage() {
    chooser_["leaders"].stopAt(rec.selectleadpage);
    chooser_["pagenum"].setValues(rec.selectleadpage, chooserPages);
  }

  // The page wraps within 1 to 3. It lives in `rec`, so the chooser opens again on the page where
  // it was left during this visit.
  void turnChooser(Whole by) {
    game.click();
    rec.selectleadpage += by;
    if (rec.selectleadpage > chooserPages) rec.selectleadpage = 1;
    if (rec.selectleadpage < 1) rec.selectleadpage = chooserPages;
    showChooserPage();
  }

  void pickBoard(int button) {
    // The last page has five boards, so its buttons 6 to 10 do nothing.
    if (rec.selectleadpage == chooserPages && button > boardsOnLastChooserPage) return;
    game.click();
    // Button 4 on page 2 gives board 14, and button 5 on page 3 gives 25, the last.
    rec.leaderboardpick = 10 * (rec.selectleadpage - 1) + button;
    root["leaderload"].stopAt(loading);
    rec.leaderpage = 1;
    // `leaderloop` sends the request on its next step. This works after a failed submission too,
    // since it does not depend on `startgo`.
    rec.getleaderboard = yes;
    chooser_.close();
  }

  void openProfile(const Clip& profile) {
    game.closeOnRelease(profile["closebt"], profile);
    // Shows what `copyProfile` stored, so the profile does not change if a new reply fills the
    // rows while it is open.
    drawhead(profile["slotx"], frameOf(rec.profileunit), frameOf(rec.profileskin));
    profile["namex"].setValues(rec.profilename, rec.profilelevel);
    for (int i = 1; i <= 12; ++i) profile.nth("scorex", i).setText(belowOneIsZero(rec.profilemini[i]));
    profile["storyx"].setValues(rec.profilestory);
    profile["unitx"].setValues(zeroIsZero(rec.profileunits));
    profile["statsx"].setValues(zeroIsZero(rec.profilestats));
    for (int i = 1; i <= 6; ++i) profile.nth("stagex", i).setText(rec.profilerelayOf[i]);
    profile["adventurex"].setValues(belowOneIsZero(rec.profileadventure));
    profile["gachax"].setValues(belowOneIsZero(rec.profilegacha));
    profile["relayx"].setValues(belowOneIsZero(rec.profilerelay));
  }

  // For counts and scores, where anything below 1 shows as "0". Text that is no number goes to
  // `addComma` unchanged.
  static std::string belowOneIsZero(const std::string& value) {
    const std::optional<double> number = numberIn(value);
    return number && *number < 1 ? "0" : addComma(std::string_view(value));
  }
  // Only an exact 0 becomes "0" here; a value such as "-3", which `belowOneIsZero` would turn into
  // "0", goes to `addComma`.
  static std::string zeroIsZero(const std::string& value) {
    const std::optional<double> number = numberIn(value);
    return number && *number == 0 ? "0" : addComma(std::string_view(value));
  }

  std::vector<BoardLook> boards_;
  std::vector<std::string> rowFamilies_;
  // Filled once in the constructor. The pointers lead to columns inside `rec`, so `rec` must stay
  // where it is while this object lives.
  std::map<std::string, Rows*> rows_;
  std::optional<std::array<bool, protocol::boardRows>> rowsReceived_;  // of the last reply read this visit
  Clip chooser_;
};

}  // namespace

void addLeaderboard(Game& game) { game.add<Leaderboard>(); }

}  // namespace solvane
