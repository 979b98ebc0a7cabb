/*
 * Feeds a frame clock made-up times, so the counts are exact and no test has to sleep.
 */
#include "platform/frame_clock.h"

#include <gtest/gtest.h>

namespace solvane {
namespace {

using namespace std::chrono_literals;

TEST(FrameClock, KeepsTimeButDoesNotChaseAStall) {
  FrameClock::Time now{};
  FrameClock clock(now);
  int64_t frames = 0;
  // 10,000 steps of 7 ms make 70 seconds, or 2100 frames at 30 a second.
  for (int i = 0; i < 10'000; ++i) frames += clock.takeDueFrames(now += 7ms);
  EXPECT_EQ(frames, 70 * 30);

  EXPECT_EQ(clock.takeDueFrames(now += 1h), FrameClock::mostAtOnce);
  EXPECT_EQ(clock.takeDueFrames(clock.nextFrame() - 1ns), 0);
  EXPECT_EQ(clock.takeDueFrames(clock.nextFrame()), 1);
}

}  // namespace
}  // namespace solvane
