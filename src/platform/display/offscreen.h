// The players' renderer without a window, for screenshots and benchmarks.
#pragma once

#include <future>
#include <memory>

#include "platform/display/raster.h"
#include "platform/display/scene.h"

namespace solvane {

// Only one can exist at a time.
class Offscreen {
public:
  // `scale` is pixels to the stage unit. Without `shareTextures`, every picture has a texture of its own, which
  // draws the same, more slowly. It is made ready on a thread of its own; the first drawing waits for that, and throws
  // if it failed.
  explicit Offscreen(double scale = 1.5, bool shareTextures = true);
  Offscreen(const Offscreen&) = delete;
  Offscreen& operator=(const Offscreen&) = delete;
  ~Offscreen();

  // Returns once the pixels are finished.
  void draw(const Scene& scene);
  Bitmap pixels() const;
  int width() const;
  int height() const;

private:
  struct Device;
  Device& device() const;

  std::shared_future<std::unique_ptr<Device>> device_;
};

}  // namespace solvane
