#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>
#include <vector>

#include <unistd.h>

#include "app/jukebox.h"
#include "platform/sound/limiter.h"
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

// The device writes what it is given to a file, so the test hears what a player would.
TEST(Sound, TheLoudestTuneUnderThreeOfTheLoudestEffectsStaysUnderFullScale) {
  const auto heard = std::filesystem::temp_directory_path() / fmt::format("solvane-heard-{}.raw", getpid());
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", heard.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "1", 1);  // milliseconds a block, some twenty times as fast as it plays
  constexpr auto bytesOf = [](double seconds) { return static_cast<std::size_t>(seconds * 44100 * 2 * sizeof(float)); };
  std::size_t start = 0;
  testing::internal::CaptureStderr();
  {
    const auto audio = openAudio(realAssets());
    // The gacha's tune has the loudest moments of the tunes; the six-star opening, the winning counter and the skill
    // cut-in are among the loudest effects. Summed plainly, they and the tune's opening peak some 5 dB over full
    // scale. Each effect is loaded first, silently, so that the three start together.
    const std::array loudest{openstar6sfx, countersfx[5], summonsfx};
    for (const Effect& effect : loudest) audio->playEffect(effect.library, 0);
    audio->playTune(gachamusicx.library, 1);
    for (const Effect& effect : loudest) audio->playEffect(effect.library, effect.volume);
    start = std::filesystem::file_size(heard);
    for (int wait = 0; wait < 200 && std::filesystem::file_size(heard) < start + bytesOf(4); ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  testing::internal::GetCapturedStderr();

  const std::string bytes = [&] {
    std::ifstream file(heard, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(file), {}};
  }();
  std::filesystem::remove(heard);
  ASSERT_GE(bytes.size(), start + bytesOf(4));
  std::vector<float> samples(bytes.size() / sizeof(float));
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  float peak = 0;
  for (const float sample : samples) peak = std::max(peak, std::abs(sample));
  EXPECT_LE(peak, Limiter::ceiling + 1e-6F);  // full scale is 1
  EXPECT_GT(peak, Limiter::knee) << "too quiet to have needed the limiter";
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
