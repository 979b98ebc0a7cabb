#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <set>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/jukebox.h"
#include "drive/temporary_folder.h"
#include "platform/sound/limiter.h"
#include "platform/sound/tune_stream.h"
#include "platform/strings.h"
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
// the waveform by 0.2 of full scale or more, while their own steps are under 0.03, and one with no sound in it at all.
// Made with sox:
//   hum     synth 0.2 sine 100 vol 0.05 dcshift 0.25     (a tune, near +0.25, that loops five times a second)
//   drone   synth 0.2 sine 150 vol 0.05 dcshift -0.25    (a tune near -0.25)
//   beep    synth 0.1 sine 300 vol 0.05 dcshift 0.25     (an effect)
//   silent  -n -r 44100 -c 2 silent.ogg trim 0 0         (the headers of an Ogg file, and nothing after them)
//   blip    -n -r 44100 -c 2 blip.ogg trim 0 1s          (a single sample)
class Heard {
public:
  Heard() {
    for (const char* empty : {"art", "clips", "data", "sound/ogg"})
      std::filesystem::create_directories(folder_.path() / empty);
    for (const char* name : {"hum", "drone", "beep", "silent"}) std::filesystem::copy_file(testSound(name), ogg(name));
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file().c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);  // milliseconds a block, some twenty times as fast as it plays
  }

  static std::filesystem::path testSound(std::string_view name) {
    return std::filesystem::path(SOLVANE_TEST_FILES) / fmt::format("app/sound/{}.ogg", name);
  }
  std::filesystem::path ogg(std::string_view name) const {
    return folder_.path() / fmt::format("sound/ogg/{}.ogg", name);
  }
  std::filesystem::path file() const { return folder_.path() / "heard.raw"; }
  const std::filesystem::path& folder() const { return folder_.path(); }

  // Waits until the device has played this much more.
  void play(double seconds) const {
    const auto until =
        std::filesystem::file_size(file()) + static_cast<std::size_t>(seconds * 44100) * 2 * sizeof(float);
    for (int wait = 0; wait < 400 && std::filesystem::file_size(file()) < until; ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  std::vector<float> samples() const {
    std::ifstream in(file(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
  }

private:
  drive::TemporaryFolder folder_;
};

constexpr auto second = std::size_t{44100} * 2;  // of samples, both channels

// The largest jump of the waveform from one sample frame to the next, and the frame where it is.
std::pair<float, std::size_t> largestStep(const std::vector<float>& samples) {
  float largest = 0;
  std::size_t at = 0;
  for (std::size_t i = 2; i < samples.size(); ++i) {
    if (const float step = std::abs(samples[i] - samples[i - 2]); step > largest) {
      largest = step;
      at = i / 2;
    }
  }
  return {largest, at};
}

std::string contentsOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Runs `body` in a process of its own, whose stderr goes to `said`, and waits for it to end, but no longer than
// `deadline`: a sound that held the audio thread up would otherwise hold the test up for ever. The body fails by
// throwing.
void endsWithin(std::chrono::seconds deadline, const std::filesystem::path& said, const std::function<void()>& body) {
  const pid_t child = fork();
  if (child == 0) {
    const int out = open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || dup2(out, STDERR_FILENO) < 0) _exit(2);
    try {
      body();
    } catch (const std::exception& error) {
      std::fprintf(stderr, "failed: %s\n", error.what());
      _exit(1);
    }
    _exit(0);
  }
  const auto until = std::chrono::steady_clock::now() + deadline;
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      ADD_FAILURE() << "still at work after " << deadline.count() << " s: " << contentsOf(said);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << contentsOf(said);
}

// What the device was given while `play` played the test sounds on a mixer of its own, closed at its end; each
// sound must have been found playable.
std::vector<float> heardWhile(const std::function<void(Audio&, const Heard&)>& play) {
  const Heard heard;
  Assets assets(heard.folder());
  testing::internal::CaptureStderr();
  {
    const auto audio = openAudio(assets);
    play(*audio, heard);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr().find("cannot play"), std::string::npos);
  return heard.samples();
}

TEST(Sound, NeitherATuneChangeNorAStopNorAnEffectJumpsTheWaveform) {
  const std::vector<float> samples = heardWhile([](Audio& audio, const Heard& heard) {
    audio.playTune("hum", 1);
    heard.play(0.5);  // over two seams
    audio.playTune("drone", 1);
    heard.play(0.3);
    audio.playEffect("beep", 1);
    heard.play(0.3);  // past its end
    audio.stopTune();
    heard.play(0.2);
  });
  ASSERT_GE(samples.size(), second);
  // Each sound was heard: the hum and the beep over the drone reach their levels, and the stop left silence.
  EXPECT_GT(std::ranges::max(samples), 0.2F);
  EXPECT_LT(std::ranges::min(samples), -0.2F);
  // The hum goes on through its seams without a dip: a seam is no stop.
  const auto hum = std::ranges::find_if(samples, [](float sample) { return sample > 0.15F; });
  ASSERT_GT(samples.end() - hum, static_cast<std::ptrdiff_t>(second));
  EXPECT_GT(*std::min_element(hum, hum + static_cast<std::ptrdiff_t>(second * 4 / 10)), 0.15F);
  EXPECT_LT(std::abs(samples.back()), 1e-4F) << "the tune did not stop";
  const auto [largest, at] = largestStep(samples);
  EXPECT_LE(largest, 0.05F) << "at sample frame " << at << " of " << samples.size() / 2;
}

// The game quits while a tune and an effect play: the device is closed on silence, reached smoothly.
TEST(Sound, QuittingFadesOutWhatPlays) {
  const std::vector<float> samples = heardWhile([](Audio& audio, const Heard& heard) {
    audio.playTune("hum", 1);
    heard.play(0.3);
    audio.playEffect("beep", 1);
    heard.play(0.03);
  });
  ASSERT_GE(samples.size(), second / 10);
  // The hum and the beep, near 0.5 together, were still heard in the last tenth of a second.
  EXPECT_GT(*std::max_element(samples.end() - second / 10, samples.end()), 0.4F);
  EXPECT_TRUE(std::all_of(samples.end() - second / 1000, samples.end(), [](float s) { return std::abs(s) < 1e-4F; }))
      << "the last millisecond is not silent: cut off at the quit";
  const auto [largest, at] = largestStep(samples);
  EXPECT_LE(largest, 0.05F) << "at sample frame " << at << " of " << samples.size() / 2;
}

// A tune that cannot be played, asked for as the screen's tune and as an effect, is left out with a line on stderr,
// and the music goes on with the next tune, and ends when the game does.
TEST(Sound, ATuneThatCannotBePlayedIsLeftOutAndTheMusicGoesOn) {
  const std::string hum = contentsOf(Heard::testSound("hum"));
  const auto write = [](const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
  };
  for (const auto& [label, spoil] : std::initializer_list<std::pair<const char*, std::function<void(const Heard&)>>>{
           {"with no sound in it",
            [](const Heard& heard) { std::filesystem::copy_file(heard.ogg("silent"), heard.ogg("bad")); }},
           {"cut short",
            [&](const Heard& heard) { write(heard.ogg("bad"), std::string_view(hum).substr(0, hum.size() / 2)); }},
           {"not Ogg", [&](const Heard& heard) { write(heard.ogg("bad"), "a tune\n"); }},
           {"emptied", [&](const Heard& heard) { write(heard.ogg("bad"), ""); }},
           {"a folder", [](const Heard& heard) { std::filesystem::create_directories(heard.ogg("bad") / "inside"); }},
           {"gone", [](const Heard& /*heard*/) {}},
       }) {
    const Heard heard;
    spoil(heard);
    const auto said = heard.folder() / "said";
    endsWithin(std::chrono::seconds(30), said, [&] {
      Assets assets(heard.folder());
      const auto audio = openAudio(assets);
      audio->playTune("hum", 1);
      heard.play(0.3);
      audio->playTune("bad", 1);
      heard.play(0.1);
      audio->playEffect("bad", 1);
      audio->playTune("drone", 1);
      heard.play(0.3);
    });
    const std::string lines = contentsOf(said);
    std::size_t complaints = 0;
    for (const std::string_view line : split(lines, '\n'))
      complaints += line.find("cannot play") != std::string_view::npos;
    EXPECT_GE(complaints, 1U) << label << ": " << lines;
    EXPECT_LE(complaints, 2U) << label << ": " << lines;  // one for the tune, and one for the effect
    EXPECT_NE(lines.find("bad.ogg"), std::string::npos) << label << ": " << lines;
    const std::vector<float> samples = heard.samples();
    ASSERT_GE(samples.size(), second / 2) << label;
    EXPECT_GT(std::ranges::max(samples), 0.2F) << label << ": the hum was not heard";
    EXPECT_LT(*std::min_element(samples.end() - second / 10, samples.end()), -0.2F) << label << ": no drone after it";
  }
}

// Whatever its file is, or becomes while it plays, a tune plays on, or it is refused or ends with one line; none holds
// the audio thread. The file is cut at every length; or spoilt in place once the tune has gone round, as a file that
// is written over or emptied is; or it is a single sample long, too short to loop.
TEST(Sound, ATuneIsPlayedOrLeftWithOneLineWhateverItsFileIsOrBecomes) {
  const Heard heard;
  const std::string hum = contentsOf(Heard::testSound("hum"));
  const auto write = [&](std::string_view bytes) { std::ofstream(heard.ogg("tune"), std::ios::binary) << bytes; };
  endsWithin(std::chrono::seconds(60), heard.folder() / "said", [&] {
    // Whether the tune played 50 blocks of 1024 sample frames, the hum going round some six times, without a word;
    // unless it did, it must have stopped with one line.
    const auto played = [&](std::string_view what, const std::function<void()>& spoil) {
      testing::internal::CaptureStderr();
      std::vector<float> block(2048);
      int blocks = 0;
      if (const auto tune = TuneStream::open(heard.ogg("tune"), 44100, 1)) {
        while (blocks < 50 && tune->addTo(block)) {
          if (++blocks == 20 && spoil) spoil();
        }
      }
      const std::string said = testing::internal::GetCapturedStderr();
      if (blocks == 50 ? !said.empty() : std::ranges::count(said, '\n') != 1) {
        throw std::runtime_error(fmt::format("{}: {} blocks played, and it said \"{}\"", what, blocks, said));
      }
      return blocks == 50;
    };
    int wholeEnough = 0;
    for (std::size_t length = 0; length <= hum.size(); ++length) {
      write(std::string_view(hum).substr(0, length));
      wholeEnough += played(fmt::format("cut at {}", length), {});
    }
    if (wholeEnough == 0) throw std::runtime_error("not even the whole tune played");
    // The menu tune cut after some pages plays what is left of it, over and over, cut at the end of a page or in one.
    const std::string menu = contentsOf(realAssets().folder() / "sound/ogg/menumusic.ogg");
    for (const std::size_t length : {8433, 12818, 15000}) {  // one page of sound, three, and a part of the fourth
      write(std::string_view(menu).substr(0, length));
      if (!played(fmt::format("the menu tune cut at {}", length), {})) throw std::runtime_error("not played");
    }
    const std::string backwards(hum.rbegin(), hum.rend());
    for (const auto& spoilt : std::initializer_list<std::pair<const char*, std::string>>{
             {"emptied", ""},
             {"cut short", hum.substr(0, hum.size() / 2)},
             {"written over with noise", backwards},
             {"written over with silence", contentsOf(Heard::testSound("silent"))},
             {"written over with another tune", contentsOf(Heard::testSound("drone"))},
         }) {
      write(hum);
      played(spoilt.first, [&] { write(spoilt.second); });
    }
    write(contentsOf(Heard::testSound("blip")));
    if (played("a single sample", {})) throw std::runtime_error("a single sample was looped");
  });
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
