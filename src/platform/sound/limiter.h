// Keeps the game's mixed output under full scale: a tune and several effects at once add up past it, and the device
// would clip them harshly. It works on the mixed samples in place, sample frame by sample frame, with no look-ahead.
#pragma once

#include <cstddef>
#include <span>

namespace solvane {

class Limiter {
public:
  // Levels as fractions of full scale. Peaks up to `knee` pass untouched; louder ones are bent smoothly towards
  // `ceiling`, which nothing passes.
  static constexpr float knee = 0.708F;     // -3 dBFS
  static constexpr float ceiling = 0.891F;  // -1 dBFS
  // How long the gain takes to come most of the way back after a loud moment.
  static constexpr double releaseSeconds = 0.15;

  Limiter(int sampleRate, int channels);

  // `samples` interleaves the channels. A frame louder than the knee lowers the gain at once; the gain then climbs
  // back smoothly, so a loud moment is lowered as a whole rather than squared off.
  void apply(std::span<float> samples);

private:
  static float allowedGain(float peak);

  std::size_t channels_;
  float release_;
  float gain_ = 1;
};

}  // namespace solvane
