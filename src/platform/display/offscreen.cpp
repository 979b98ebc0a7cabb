#include "platform/display/offscreen.h"

#include <future>
#include <stdexcept>

#include <fmt/core.h>

#include "platform/display/rehearsal.h"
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

// Loading the GL driver, making its context and rehearsing a drawing take a good tenth of a second, which the caller
// spends on other work meanwhile. The context is let go by the thread that made it, so that the first to draw takes
// it up.
Offscreen::Offscreen(double scale, bool shareTextures) {
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  const int width = static_cast<int>(std::lround(stageWidth * scale));
  const int height = static_cast<int>(std::lround(stageHeight * scale));
  device_ = std::async(std::launch::async, [width, height, shareTextures] {
              auto device = std::make_unique<Device>(width, height, shareTextures);
              rehearse(device->window.get());
              SDL_GL_MakeCurrent(device->window.get(), nullptr);
              SDL_TLSCleanup();  // what the library keeps for this thread, which it does not free when the thread ends
              return device;
            }).share();
}

Offscreen::~Offscreen() = default;

Offscreen::Device& Offscreen::device() const { return *device_.get(); }

void Offscreen::draw(const Scene& scene) {
  device().renderer.draw(scene);
  device().renderer.readPixels(1, 1);
}

Bitmap Offscreen::pixels() const { return device().renderer.readPixels(device().width, device().height); }

int Offscreen::width() const { return device().width; }

int Offscreen::height() const { return device().height; }

}  // namespace solvane
