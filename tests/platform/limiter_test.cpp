/*
 * Passes one stereo buffer, quiet, then far too loud, then quiet again, through a limiter and
 * checks each stretch of the result. The limiter rewrites the samples in place, so an untouched
 * copy is kept to compare with. The stretches go through one limiter in order, since the last one
 * shows how it recovers from the one before.
 */
#include "platform/sound/limiter.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

namespace solvane {
namespace {

constexpr int rate = 44100;

// A 440 Hz tone in stereo, the right channel half as loud as the left.
std::vector<float> tone(double seconds, float level) {
  std::vector<float> samples;
  for (int i = 0; i < static_cast<int>(seconds * rate); ++i) {
    const auto left = level * static_cast<float>(std::sin(2 * std::numbers::pi * 440 * i / rate));
    samples.insert(samples.end(), {left, left / 2});
  }
  return samples;
}

float peakOf(std::span<const float> samples) {
  float peak = 0;
  for (const float sample : samples) peak = std::max(peak, std::abs(sample));
  return peak;
}

TEST(Limiter, LeavesQuietSoundAloneHoldsALoudOneUnderTheCeilingAndComesBack) {
  const auto quiet = tone(0.5, 0.5F);
  const auto loud = tone(0.3, 4);  // four sounds at full scale, all at once
  const auto after = tone(1, 0.5F);
  std::vector<float> samples = quiet;
  samples.insert(samples.end(), loud.begin(), loud.end());
  samples.insert(samples.end(), after.begin(), after.end());
  const auto input = samples;
  Limiter limiter(rate, 2);
  // 2048 floats are 1024 stereo frames; an even size keeps left and right of a frame in the same
  // block.
  for (std::size_t start = 0; start < samples.size(); start += 2048) {  // in the device's blocks
    limiter.apply(std::span(samples).subspan(start, std::min<std::size_t>(2048, samples.size() - start)));
  }

  const auto out = std::span<const float>(samples);
  EXPECT_TRUE(std::equal(quiet.begin(), quiet.end(), samples.begin()));
  const auto limited = out.subspan(quiet.size(), loud.size());
  EXPECT_LE(peakOf(limited), Limiter::ceiling + 1e-6F);  // give or take the rounding of a float
  EXPECT_GT(peakOf(limited.last(limited.size() / 2)), Limiter::knee);
  const auto recovering = out.last(after.size());
  // Just after the loud part the gain is still low, so a 0.5 tone stays under 0.2.
  EXPECT_LT(peakOf(recovering.first(2000)), 0.2F);
  EXPECT_NEAR(peakOf(recovering.last(2000)), 0.5F, 0.005F);
  for (std::size_t i = 0; i < samples.size(); i += 2) {
    // A silent sample, such as the first of each tone, would make the ratio below 0 / 0.
    if (input[i] != 0) {
      ASSERT_FLOAT_EQ(samples[i + 1] / samples[i], 0.5F) << "at sample frame " << i / 2;
    }
  }
}

}  // namespace
}  // namespace solvane
