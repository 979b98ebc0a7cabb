// Says when the frames of a 30 Hz game are due.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace solvane {

class FrameClock {
public:
  using Time = std::chrono::steady_clock::time_point;
  using Frames = std::chrono::duration<int64_t, std::ratio<1, 30>>;

  // After a stall, the time beyond this many frames is dropped rather than chased.
  static constexpr int64_t mostAtOnce = 3;

  explicit FrameClock(Time now) : start_(now) {}

  // How many frames to run now.
  int64_t takeDueFrames(Time now) {
    const int64_t reached = std::chrono::floor<Frames>(now - start_).count();
    const int64_t due = std::min(reached - taken_, mostAtOnce);
    taken_ = reached;
    return due;
  }

  Time nextFrame() const { return start_ + std::chrono::ceil<Time::duration>(Frames(taken_ + 1)); }

private:
  Time start_;
  int64_t taken_ = 0;
};

}  // namespace solvane
