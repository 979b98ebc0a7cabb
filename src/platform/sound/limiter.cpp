#include "platform/sound/limiter.h"

#include <algorithm>
#include <cmath>

namespace solvane {

Limiter::Limiter(int sampleRate, int channels)
    : channels_(static_cast<std::size_t>(std::max(channels, 1))),
      release_(static_cast<float>(1 - std::exp(-1 / (releaseSeconds * sampleRate)))) {}

// Above the knee, a peak comes out at knee + room * tanh(over / room): as loud as it went in near the knee, and ever
// nearer the ceiling, and never above it, however loud it went in.
float Limiter::allowedGain(float peak) {
  if (peak <= knee) return 1;
  constexpr float room = ceiling - knee;
  return (knee + room * std::tanh((peak - knee) / room)) / peak;
}

void Limiter::apply(std::span<float> samples) {
  for (std::size_t frame = 0; frame + channels_ <= samples.size(); frame += channels_) {
    const auto sound = samples.subspan(frame, channels_);
    float peak = 0;
    for (const float sample : sound) peak = std::max(peak, std::abs(sample));
    gain_ = std::min(allowedGain(peak), gain_ + (1 - gain_) * release_);
    for (float& sample : sound) sample *= gain_;
  }
}

}  // namespace solvane
