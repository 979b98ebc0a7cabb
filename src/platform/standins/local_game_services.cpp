/*
 * Keeps the best score for each identifier and lists the scores in pages on the system stage. An
 * achievement is a score of 1, so both lists share `open`, `turnTo` and `page_`.
 */
#include "platform/standins/local_game_services.h"

#include "settings.h"

namespace solvane {
namespace {

constexpr int rowsPerPage = 8;

}  // namespace

void LocalGameServices::submitScore(std::string_view boardId, int64_t score) {
  const Value best = store_.get(boardId);
  // An equal or lower score writes nothing, so unlocking twice stores once. With no number stored
  // yet, even 0 is kept.
  if (const auto* known = std::get_if<int64_t>(&best); known && *known >= score) return;
  store_.set(boardId, score);
  store_.flush();
}

void LocalGameServices::showAchievements() { open(system_["achievements"], settings::achievementIds); }

void LocalGameServices::showLeaderboards() { open(system_["boards"], settings::boardIds); }

void LocalGameServices::open(const Clip& view, std::span<const std::string_view> ids) {
  view.open();
  // The handlers outlive this call, so they hold copies of the view and the span, while `page_` is
  // read at each release.
  view["closebt"].onRelease([view] { view.close(); });
  view["prevbt"].onRelease([=, this] { turnTo(page_ - 1, view, ids); });
  view["nextbt"].onRelease([=, this] { turnTo(page_ + 1, view, ids); });
  turnTo(0, view, ids);
}

// A row is on the frame of its entry. Its `result` is on frame 2 once there is one to show.
void LocalGameServices::turnTo(int page, const Clip& view, std::span<const std::string_view> ids) {
  const int count = static_cast<int>(ids.size()), pages = (count + rowsPerPage - 1) / rowsPerPage;
  // Wraps both ways: 10 entries make 2 pages, so back from page 0 gives (-1 + 2) % 2 = 1.
  page_ = (page + pages) % pages;
  view["pagex"].setValues(page_ + 1, pages);
  for (int line = 1; line <= rowsPerPage; ++line) {
    const int entry = page_ * rowsPerPage + line;
    const Clip row = view.nth("row", line);
    row.setVisible(entry <= count);
    if (entry > count) continue;
    const Value stored = store_.get(ids[static_cast<std::size_t>(entry - 1)]);
    const auto* score = std::get_if<int64_t>(&stored);
    row.stopAt(entry);
    row["result"].stopAt(score ? "scored" : "none");
    if (score) row["result"]["scorex"].setText(std::to_string(*score));
  }
}

}  // namespace solvane
