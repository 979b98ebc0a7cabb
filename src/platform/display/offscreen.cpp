#include "platform/display/offscreen.h"

#include <stdexcept>

#include <fmt/core.h>

#include "platform/display/renderer.h"
#include "platform/sdl_subsystem.h"

namespace solvane {

struct Offscreen::Device {
  Device(int w, int h) : width(w), height(h) {}

  SDL_Window* createWindow() const {
    SDL_Window* made = video.running() ? SDL_CreateWindow("", 0, 0, width, height, SDL_WINDOW_HIDDEN) : nullptr;
    if (!made) throw std::runtime_error(fmt::format("cannot draw off screen: {}", SDL_GetError()));
    return made;
  }

  int width, height;
  SdlSubsystem video{SDL_INIT_VIDEO};
  Owned<SDL_Window, SDL_DestroyWindow> window{createWindow()};
  Renderer renderer{window.get()};
};

Offscreen::Offscreen(double scale) {
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  device_ = std::make_unique<Device>(std::lround(stageWidth * scale), std::lround(stageHeight * scale));
}

Offscreen::~Offscreen() = default;

void Offscreen::draw(const Scene& scene) {
  device_->renderer.draw(scene);
  device_->renderer.readPixels(1, 1);
}

Bitmap Offscreen::pixels() const { return device_->renderer.readPixels(device_->width, device_->height); }

}  // namespace solvane
