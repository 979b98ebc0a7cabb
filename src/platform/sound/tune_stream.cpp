#include "platform/sound/tune_stream.h"

#include <algorithm>

#include "platform/complain.h"

namespace solvane {
namespace {

constexpr int channels = 2;

}  // namespace

TuneStream::TuneStream(int sampleRate, float volume)
    : volume_(volume), fadeStep_(static_cast<float>(1 / (fadeSeconds * sampleRate))) {}

std::unique_ptr<TuneStream> TuneStream::open(const std::filesystem::path& file, int sampleRate, float volume) {
  std::unique_ptr<TuneStream> tune(new TuneStream(sampleRate, volume));
  tune->open_ = ov_fopen(file.c_str(), &tune->file_) == 0;
  if (!tune->open_) {
    complain("cannot play {}: not an Ogg Vorbis file", file.string());
    return nullptr;
  }
  const vorbis_info* info = ov_info(&tune->file_, -1);
  if (info == nullptr || info->channels != channels || info->rate != sampleRate) {
    complain("cannot play {}: not stereo at {} Hz", file.string(), sampleRate);
    return nullptr;
  }
  return tune;
}

TuneStream::~TuneStream() {
  if (open_) ov_clear(&file_);
}

bool TuneStream::addTo(std::span<float> samples) {
  std::size_t done = 0;
  int failures = 0;
  while (done + channels <= samples.size()) {
    if (gain_ == 0 && target_ == 0) return false;
    float** planes = nullptr;
    int section = 0;
    const auto wanted = static_cast<int>((samples.size() - done) / channels);
    const long frames = ov_read_float(&file_, &planes, wanted, &section);
    if (frames == 0) {
      // The end of the file is its beginning again: the tune is written to loop there.
      if (ov_pcm_seek(&file_, 0) != 0) return false;
      continue;
    }
    if (frames < 0) {
      if (++failures > 8) return false;  // a damaged page is skipped; a damaged file ends the tune
      continue;
    }
    for (long frame = 0; frame < frames; ++frame, done += channels) {
      gain_ = std::clamp(target_, gain_ - fadeStep_, gain_ + fadeStep_);
      for (int channel = 0; channel < channels; ++channel) {
        samples[done + channel] += planes[channel][frame] * gain_ * volume_;
      }
    }
  }
  return gain_ > 0 || target_ > 0;
}

}  // namespace solvane
