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
#include "drive/temporary_folder.h"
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

// Three sounds that hold still near a level of their own, so that starting or stopping one without a fade would jump
// the waveform by 0.2 of full scale or more, while their own steps are under 0.03. Made with sox:
//   hum    synth 0.2 sine 100 vol 0.05 dcshift 0.25     (a tune, near +0.25, that loops five times a second)
//   drone  synth 0.2 sine 150 vol 0.05 dcshift -0.25    (a tune near -0.25)
//   beep   synth 0.1 sine 300 vol 0.05 dcshift 0.25     (an effect)
TEST(Sound, NeitherATuneChangeNorAStopNorAnEffectJumpsTheWaveform) {
  drive::TemporaryFolder folder;
  for (const char* empty : {"art", "clips", "data", "sound/ogg"})
    std::filesystem::create_directories(folder.path() / empty);
  for (const char* name : {"hum.ogg", "drone.ogg", "beep.ogg"}) {
    std::filesystem::copy_file(std::filesystem::path(SOLVANE_TEST_FILES) / "app/sound" / name,
                               folder.path() / "sound/ogg" / name);
  }
  const auto heard = folder.path() / "heard.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", heard.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "1", 1);
  const auto play = [&](double seconds) {  // waits until the device has played this much more
    const auto until =
        std::filesystem::file_size(heard) + static_cast<std::size_t>(seconds * 44100) * 2 * sizeof(float);
    for (int wait = 0; wait < 400 && std::filesystem::file_size(heard) < until; ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  };
  Assets assets(folder.path());
  testing::internal::CaptureStderr();
  {
    const auto audio = openAudio(assets);
    audio->playTune("hum", 1);
    play(0.5);  // over two seams
    audio->playTune("drone", 1);
    play(0.3);
    audio->playEffect("beep", 1);
    play(0.3);  // past its end
    audio->stopTune();
    play(0.2);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr().find("cannot play"), std::string::npos);

  std::ifstream file(heard, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(file), {}};
  std::vector<float> samples(bytes.size() / sizeof(float));
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  constexpr auto second = std::size_t{44100} * 2;  // of samples, both channels
  ASSERT_GE(samples.size(), second);
  // Each sound was heard: the hum and the beep over the drone reach their levels, and the stop left silence.
  EXPECT_GT(std::ranges::max(samples), 0.2F);
  EXPECT_LT(std::ranges::min(samples), -0.2F);
  // The hum goes on through its seams without a dip: a seam is no stop.
  const auto hum = std::ranges::find_if(samples, [](float sample) { return sample > 0.15F; });
  ASSERT_GT(samples.end() - hum, static_cast<std::ptrdiff_t>(second));
  EXPECT_GT(*std::min_element(hum, hum + static_cast<std::ptrdiff_t>(second * 4 / 10)), 0.15F);
  EXPECT_LT(std::abs(samples.back()), 1e-4F) << "the tune did not stop";
  float largest = 0;
  std::size_t at = 0;
  for (std::size_t i = 2; i < samples.size(); ++i) {
    if (const float step = std::abs(samples[i] - samples[i - 2]); step > largest) {
      largest = step;
      at = i / 2;
    }
  }
  EXPECT_LE(largest, 0.05F) << "at sample frame " << at << " of " << samples.size() / 2;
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
