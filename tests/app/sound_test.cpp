#include <cstdlib>
#include <set>

#include "app/jukebox.h"
#include "support/real_game.h"

namespace solvane {
namespace {

TEST(Sound, TheMixerPlaysEveryLibrarySound) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  testing::internal::CaptureStderr();
  const auto audio = openAudio(realAssets());
  std::set<std::string_view> names;
  for (const Tune& tune : allTunes) audio->playTune(*names.insert(tune.library).first, tune.volume);
  for (const Effect& effect : allEffects) audio->playEffect(*names.insert(effect.library).first, effect.volume);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(names.size(), filesBelow(realAssets().folder() / "sound/ogg", ".ogg").size());
}

TEST(Sound, OnlyEveryFifthStoryStageUpTo100HasTheBossTune) {
  Record rec;
  rec.mapx = Screen::storybattle;
  for (const auto& [mode, stage, tune] : {std::tuple{Mode::story, 4, gemmusicx},
                                          {Mode::story, 100, bossmusicx},
                                          {Mode::story, 105, gemmusicx},
                                          {Mode::challenge, 5, relaymusicx}}) {
    rec.gamemode = mode;
    rec.playstage = stage;
    EXPECT_EQ(tuneOfScreen(rec).library, tune.library) << stage;
  }
}

}  // namespace
}  // namespace solvane
