#include "platform/sound/audio.h"

#include <cmath>
#include <map>
#include <optional>
#include <span>
#include <string>

#include <SDL_mixer.h>

#include "platform/assets/assets.h"
#include "platform/complain.h"
#include "platform/owned.h"
#include "platform/sdl_subsystem.h"
#include "platform/sound/limiter.h"

namespace solvane {
namespace {

constexpr int sampleRate = 44100;
constexpr int bufferSamples = 1024;
constexpr int forever = -1;

int mixerVolume(double volume) { return static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)); }

void complainAbout(std::string_view name) { complain("cannot play {}: {}", name, Mix_GetError()); }

// Sounds are mixed in floating point, where their sum may pass full scale without harm; the limiter then brings it
// under full scale before the device turns it into its own format.
class Mixer : public Audio {
public:
  explicit Mixer(const Assets& assets)
      : assets_(assets), open_(sdl_.running() && Mix_OpenAudio(sampleRate, AUDIO_F32SYS, 2, bufferSamples) == 0) {
    int rate = 0;
    int channels = 0;
    Uint16 format = 0;
    if (!open_ || Mix_QuerySpec(&rate, &format, &channels) == 0 || format != AUDIO_F32SYS) return;
    limiter_.emplace(rate, channels);
    Mix_SetPostMix(&Mixer::limit, &*limiter_);
  }

  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;
  ~Mixer() override {
    tune_.reset();
    effects_.clear();
    if (open_) Mix_CloseAudio();
  }

  bool isOpen() const { return open_; }

  void playTune(std::string_view name, double volume) override {
    stopTune();
    tune_.reset(Mix_LoadMUS(assets_.soundFile(name).c_str()));
    Mix_VolumeMusic(mixerVolume(volume));
    if (!tune_ || Mix_PlayMusic(tune_.get(), forever) != 0) complainAbout(name);
  }

  void stopTune() override { tune_.reset(); }

  void playEffect(std::string_view name, double volume) override {
    auto& effect = effects_[std::string(name)];
    if (!effect) effect.reset(Mix_LoadWAV(assets_.soundFile(name).c_str()));
    if (!effect) return complainAbout(name);
    const int channel = freeChannel();
    Mix_Volume(channel, mixerVolume(volume));
    Mix_PlayChannel(channel, effect.get(), 0);
  }

private:
  // The last step of every mix, on the audio thread.
  static void SDLCALL limit(void* limiter, Uint8* stream, int bytes) {
    static_cast<Limiter*>(limiter)->apply(
        {reinterpret_cast<float*>(stream), static_cast<std::size_t>(bytes) / sizeof(float)});
  }

  static int freeChannel() {
    const int idle = Mix_GroupAvailable(-1);
    return idle >= 0 ? idle : Mix_AllocateChannels(Mix_AllocateChannels(-1) + 1) - 1;
  }

  const Assets& assets_;
  SdlSubsystem sdl_{SDL_INIT_AUDIO};
  bool open_;
  std::optional<Limiter> limiter_;
  Owned<Mix_Music, Mix_FreeMusic> tune_;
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
