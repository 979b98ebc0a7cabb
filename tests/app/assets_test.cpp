/*
 * Checks the shipped assets as a whole. One test walks the clip tree down from "root" and tries
 * the cues, sounds and pictures it meets there; the other checks that linked pages are web
 * addresses or files in the asset folder.
 */
#include "platform/assets/pictures.h"
#include "settings.h"
#include "support/real_game.h"

namespace solvane {
namespace {

void gatherClips(const ClipDef& clip, std::set<const ClipDef*>& clips) {
  // A clip placed in several parents is walked once, and one that led back to itself would not
  // recurse for ever.
  if (!clips.insert(&clip).second) return;
  for (const Placement& placed : clip.placements) {
    if (const auto* inner = std::get_if<const ClipDef*>(&placed.content)) gatherClips(**inner, clips);
  }
}

TEST_F(RealGame, EveryCueIsAnsweredEverySoundExistsAndEveryPictureDrawsSomething) {
  std::set<const ClipDef*> clips;
  gatherClips(realAssets().clip("root"), clips);
  for (const ClipDef* clip : clips) {
    for (const auto& [frame, action] : clip->actions) {
      EXPECT_TRUE(action.cue.empty() || player.platform().stage.answers(action.cue)) << clip->id << ": " << action.cue;
      EXPECT_NO_THROW(if (!action.sound.empty()) realAssets().soundFile(action.sound));
    }
    for (const Placement& placed : clip->placements) {
      const auto* picture = std::get_if<const Picture*>(&placed.content);
      // Passes for a placement that is no picture, since `picture` is then null.
      EXPECT_FALSE(picture && (*picture)->bounds().empty()) << clip->id;
    }
  }
}

TEST(Links, EveryShippedPageExists) {
  std::vector<std::string_view> addresses{settings::storePage, settings::contestPage};
  addresses.insert(addresses.end(), settings::newsLinks.begin(), settings::newsLinks.end());
  for (std::string_view address : addresses) {
    EXPECT_TRUE(address.starts_with("https://") || std::filesystem::exists(realAssets().folder() / address)) << address;
  }
}

}  // namespace
}  // namespace solvane
