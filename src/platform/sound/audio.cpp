#include "platform/sound/audio.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <SDL_mixer.h>

#include "platform/assets/asset_error.h"
#include "platform/assets/assets.h"
#include "platform/complain.h"
#include "platform/owned.h"
#include "platform/sdl_subsystem.h"
#include "platform/sound/limiter.h"
#include "platform/sound/tune_stream.h"

namespace solvane {
namespace {

constexpr int sampleRate = 44100;
constexpr int channels = 2;
constexpr int bufferSamples = 1024;
// An effect fades in and out this quickly, and no more, so that a hit keeps its edge.
constexpr double effectFadeSeconds = 0.002;

int mixerVolume(double volume) { return static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)); }

void complainAbout(std::string_view name) { complain("cannot play {}: {}", name, Mix_GetError()); }

// An effect always plays from its first sample to its last, so its fades are laid into its samples once.
void fadeEnds(Mix_Chunk& effect) {
  const std::span samples(reinterpret_cast<float*>(effect.abuf), effect.alen / sizeof(float));
  const std::size_t frames = samples.size() / channels;
  const std::size_t fade = std::min(static_cast<std::size_t>(effectFadeSeconds * sampleRate), frames / 2);
  for (std::size_t frame = 0; frame < fade; ++frame) {
    const auto gain = static_cast<float>(frame) / static_cast<float>(fade);
    for (std::size_t channel = 0; channel < channels; ++channel) {
      samples[frame * channels + channel] *= gain;
      samples[(frames - 1 - frame) * channels + channel] *= gain;
    }
  }
}

// Sounds are mixed in floating point, where their sum may pass full scale without harm; the limiter then brings it
// under full scale before the device turns it into its own format. The device is opened at the rate and layout of the
// library sounds, and converts them itself if it needs another.
class Mixer : public Audio {
public:
  explicit Mixer(const Assets& assets)
      : assets_(assets),
        open_(sdl_.running() &&
              Mix_OpenAudioDevice(sampleRate, AUDIO_F32SYS, channels, bufferSamples, nullptr, 0) == 0) {
    if (!open_) return;
    limiter_.emplace(sampleRate, channels);
    Mix_HookMusic(&Mixer::playTunes, this);
    Mix_SetPostMix(&Mixer::finish, this);
  }

  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;
  ~Mixer() override {
    if (!open_) return;
    fadeOutAll();
    Mix_HookMusic(nullptr, nullptr);  // waits for the audio thread to be out of it
    effects_.clear();
    Mix_CloseAudio();
  }

  bool isOpen() const { return open_; }

  // The tune that played fades out while the new one fades in, both at once, so the new one starts on time.
  void playTune(std::string_view name, double volume) override {
    const auto file = soundFile(name);
    auto tune = file ? TuneStream::open(*file, sampleRate, static_cast<float>(volume)) : nullptr;
    std::vector<std::unique_ptr<TuneStream>> spent;
    std::lock_guard lock(tunesInUse_);
    for (auto& playing : tunes_) playing->stop();
    if (tune) tunes_.push_back(std::move(tune));
    spent.swap(spent_);  // closed once the lock is let go
  }

  void stopTune() override {
    std::lock_guard lock(tunesInUse_);
    for (auto& playing : tunes_) playing->stop();
  }

  void playEffect(std::string_view name, double volume) override {
    auto& effect = effects_[std::string(name)];
    if (!effect) {
      const auto file = soundFile(name);
      if (!file) return;
      effect.reset(Mix_LoadWAV(file->c_str()));
      if (!effect) return complainAbout(name);
      fadeEnds(*effect);
    }
    const int channel = freeChannel();
    Mix_Volume(channel, mixerVolume(volume));
    Mix_PlayChannel(channel, effect.get(), 0);
  }

private:
  // A sound that has gone from the assets is left out, and the game plays on without it.
  std::optional<std::filesystem::path> soundFile(std::string_view name) const {
    try {
      return assets_.soundFile(name);
    } catch (const AssetError& error) {
      complain("cannot play {}", error.what());
      return std::nullopt;
    }
  }

  // The first step of every mix, on the audio thread: the tunes go into the silence that it starts from.
  static void SDLCALL playTunes(void* mixer, Uint8* stream, int bytes) {
    auto& self = *static_cast<Mixer*>(mixer);
    const std::span samples(reinterpret_cast<float*>(stream), static_cast<std::size_t>(bytes) / sizeof(float));
    std::lock_guard lock(self.tunesInUse_);
    for (auto tune = self.tunes_.begin(); tune != self.tunes_.end();) {
      if ((*tune)->addTo(samples)) {
        ++tune;
      } else {
        self.spent_.push_back(std::move(*tune));
        tune = self.tunes_.erase(tune);
      }
    }
  }

  // The last step of every mix, on the audio thread.
  static void SDLCALL finish(void* mixer, Uint8* stream, int bytes) {
    auto& self = *static_cast<Mixer*>(mixer);
    const std::span samples(reinterpret_cast<float*>(stream), static_cast<std::size_t>(bytes) / sizeof(float));
    self.limiter_->apply(samples);
    if (self.closing_) self.fadeOut(samples);
  }

  // Whatever plays when the device is closed would stop mid-wave, so everything fades out first, tunes and effects
  // alike, as a stopped tune does. The audio thread is given a few blocks' time for it; a device that has stalled
  // gets no longer.
  void fadeOutAll() {
    std::unique_lock lock(quietInUse_);
    closing_ = true;
    quiet_.wait_for(lock, std::chrono::milliseconds(250), [this] { return silent_; });
  }

  void fadeOut(std::span<float> samples) {
    const auto step = static_cast<float>(1 / (TuneStream::fadeSeconds * sampleRate));
    for (std::size_t frame = 0; frame + channels <= samples.size(); frame += channels) {
      closingGain_ = std::max(0.0F, closingGain_ - step);
      for (std::size_t channel = 0; channel < channels; ++channel) samples[frame + channel] *= closingGain_;
    }
    if (closingGain_ > 0) return;
    const std::lock_guard lock(quietInUse_);
    silent_ = true;
    quiet_.notify_all();
  }

  static int freeChannel() {
    const int idle = Mix_GroupAvailable(-1);
    return idle >= 0 ? idle : Mix_AllocateChannels(Mix_AllocateChannels(-1) + 1) - 1;
  }

  const Assets& assets_;
  SdlSubsystem sdl_{SDL_INIT_AUDIO};
  bool open_;
  std::optional<Limiter> limiter_;
  // The fade at the close: `closingGain_` is the audio thread's alone.
  std::atomic<bool> closing_ = false;
  float closingGain_ = 1;
  std::mutex quietInUse_;
  std::condition_variable quiet_;
  bool silent_ = false;
  // The last tune plays; any before it are fading out. Those that are silent for good wait in `spent_` to be closed
  // off the audio thread.
  std::mutex tunesInUse_;
  std::vector<std::unique_ptr<TuneStream>> tunes_, spent_;
  std::map<std::string, Owned<Mix_Chunk, Mix_FreeChunk>> effects_;
};

}  // namespace

std::unique_ptr<Audio> openAudio(const Assets& assets) {
  auto mixer = std::make_unique<Mixer>(assets);
  if (mixer->isOpen()) return mixer;
  complain("no audio device; playing without sound");
  return std::make_unique<Audio>();
}

}  // namespace solvane
