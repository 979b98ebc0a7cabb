// The players' renderer without a window, for screenshots and benchmarks.
#pragma once

#include <memory>

#include "platform/display/raster.h"
#include "platform/display/scene.h"

namespace solvane {

// Only one can exist at a time.
class Offscreen {
public:
  // `scale` is pixels to the stage unit. Without `shareTextures`, every picture has a texture of its own, which
  // draws the same, more slowly.
  explicit Offscreen(double scale = 1.5, bool shareTextures = true);
  Offscreen(const Offscreen&) = delete;
  Offscreen& operator=(const Offscreen&) = delete;
  ~Offscreen();

  // Returns once the pixels are finished.
  void draw(const Scene& scene);
  Bitmap pixels() const;

private:
  struct Device;
  std::unique_ptr<Device> device_;
};

}  // namespace solvane
