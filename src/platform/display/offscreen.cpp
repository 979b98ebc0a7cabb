#include "platform/display/offscreen.h"

#include <stdexcept>

#include <fmt/core.h>

#include "platform/display/renderer.h"
#include "platform/sdl_subsystem.h"

namespace solvane {
namespace {

// Video and the GL driver are loaded once and kept until the process ends: unloading the driver would throw its
// caches away unfreed, and loading it again costs a good part of a drawing.
bool videoRunning() {
  static const SdlSubsystem* const video = new SdlSubsystem(SDL_INIT_VIDEO);
  static const bool driverKept = video->running() && SDL_GL_LoadLibrary(nullptr) == 0;
  static_cast<void>(driverKept);
  return video->running();
}

}  // namespace

struct Offscreen::Device {
  Device(int w, int h, bool shareTextures) : width(w), height(h), renderer(window.get(), shareTextures) {}

  SDL_Window* createWindow() const {
    SDL_Window* made = videoRunning() ? SDL_CreateWindow("", 0, 0, width, height, SDL_WINDOW_HIDDEN) : nullptr;
    if (!made) throw std::runtime_error(fmt::format("cannot draw off screen: {}", SDL_GetError()));
    return made;
  }

  int width, height;
  Owned<SDL_Window, SDL_DestroyWindow> window{createWindow()};
  Renderer renderer;
};

Offscreen::Offscreen(double scale, bool shareTextures) {
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  device_ = std::make_unique<Device>(std::lround(stageWidth * scale), std::lround(stageHeight * scale), shareTextures);
}

Offscreen::~Offscreen() = default;

void Offscreen::draw(const Scene& scene) {
  device_->renderer.draw(scene);
  device_->renderer.readPixels(1, 1);
}

Bitmap Offscreen::pixels() const { return device_->renderer.readPixels(device_->width, device_->height); }

}  // namespace solvane
