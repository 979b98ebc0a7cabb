#include "platform/sound/tune_stream.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/complain.h"

namespace solvane {
namespace {

constexpr int channels = 2;

}  // namespace

TuneStream::TuneStream(std::string name, int sampleRate, float volume)
    : name_(std::move(name)), volume_(volume), fadeStep_(static_cast<float>(1 / (fadeSeconds * sampleRate))) {}

std::unique_ptr<TuneStream> TuneStream::open(const std::filesystem::path& file, int sampleRate, float volume) {
  std::unique_ptr<TuneStream> tune(new TuneStream(file.string(), sampleRate, volume));
  tune->open_ = ov_fopen(file.c_str(), &tune->file_) == 0;
  if (!tune->open_) {
    complain("cannot play {}: not an Ogg Vorbis file", tune->name_);
    return nullptr;
  }
  const vorbis_info* info = ov_info(&tune->file_, -1);
  if (info == nullptr || info->channels != channels || info->rate != sampleRate) {
    complain("cannot play {}: not stereo at {} Hz", tune->name_, sampleRate);
    return nullptr;
  }
  // Emptied or cut short, a file may still have its headers, and nothing after them to play.
  if (ov_pcm_total(&tune->file_, -1) <= 0) {
    complain("cannot play {}: it has no sound in it", tune->name_);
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
  // Where the tune last went back to its start in these samples. A second time would mean that the whole tune, seam
  // to seam, was shorter than what it was asked for: looped, it would go round and round, doing little else.
  std::optional<std::size_t> wentBack;
  while (done + channels <= samples.size()) {
    if (gain_ == 0 && target_ == 0) return false;
    float** planes = nullptr;
    int section = 0;
    const auto wanted = static_cast<int>((samples.size() - done) / channels);
    const long frames = ov_read_float(&file_, &planes, wanted, &section);
    if (frames == 0) {
      // The end of the file is its beginning again: the tune is written to loop there.
      if (wentBack) return endFor(*wentBack == done ? "it has no sound in it" : "it is too short to loop");
      if (ov_pcm_seek(&file_, 0) != 0) return endFor("it cannot go back to its start");
      wentBack = done;
      continue;
    }
    if (frames < 0) {
      if (++failures > 8) return endFor("it is damaged");  // a damaged page is skipped; a damaged file ends the tune
      continue;
    }
    mix(planes, frames, samples.subspan(done));
    done += static_cast<std::size_t>(frames) * channels;
  }
  return gain_ > 0 || target_ > 0;
}

void TuneStream::mix(float* const* planes, long frames, std::span<float> samples) {
  for (long frame = 0; frame < frames; ++frame) {
    gain_ = std::clamp(target_, gain_ - fadeStep_, gain_ + fadeStep_);
    for (int channel = 0; channel < channels; ++channel) {
      samples[static_cast<std::size_t>(frame) * channels + channel] += planes[channel][frame] * gain_ * volume_;
    }
  }
}

bool TuneStream::endFor(std::string_view reason) const {
  complain("cannot play {} on: {}", name_, reason);
  return false;
}

}  // namespace solvane
