#include "platform/display/window.h"

#include <stdexcept>
#include <utility>

#include <fmt/core.h>

#include "platform/display/rehearsal.h"
#include "platform/display/renderer.h"
#include "platform/frame_clock.h"
#include "platform/platform.h"
#include "platform/sdl_subsystem.h"

namespace solvane {
namespace {

using Clock = std::chrono::steady_clock;

// With no display SDL falls back on a driver that shows nothing, which only counts if it was asked for.
bool hasDisplay() {
  const std::string_view driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  return !driver.empty() && (SDL_GetHint(SDL_HINT_VIDEODRIVER) || (driver != "offscreen" && driver != "dummy"));
}

SDL_Rect wholeDisplay() {
  SDL_Rect display{0, 0, static_cast<int>(stageWidth), static_cast<int>(stageHeight)};
  SDL_GetDisplayBounds(0, &display);
  return display;
}

// In the middle, with exactly five pixels of height to three of width.
SDL_Rect fittedToDisplay() {
  constexpr double shareOfRoom = 0.9;
  SDL_Rect room = wholeDisplay();
  SDL_GetDisplayUsableBounds(0, &room);
  const int fifth = static_cast<int>(shareOfRoom * std::min(room.h / 5, room.w / 3));
  return {SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 3 * fifth, 5 * fifth};
}

SDL_Window* openWindow(bool fullscreen) {
  if (!hasDisplay()) throw std::runtime_error("there is no display to open a window on (is DISPLAY set?)");
  const SDL_Rect place = fullscreen ? wholeDisplay() : fittedToDisplay();
  // Hidden until the game is ready to be shown in it.
  const Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                       (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  SDL_Window* window = SDL_CreateWindow("Solvane", place.x, place.y, place.w, place.h, flags);
  if (!window) throw std::runtime_error(fmt::format("cannot open a window: {}", SDL_GetError()));
  SDL_SetWindowMinimumSize(window, 180, 300);
  return window;
}

}  // namespace

class Window::Desktop {
public:
  explicit Desktop(bool fullscreen) : window_(openWindow(fullscreen)) {
    SDL_StopTextInput();
    rehearse(window_.get());
  }

  int run(Platform& platform) {
    SDL_ShowWindow(window_.get());
    FrameClock clock(Clock::now());
    while (!platform.exitCode()) {
      if (std::exchange(stale_, false)) {
        renderer_.draw(platform.scene());
        renderer_.present();
      }
      handleEventsUntil(clock.nextFrame(), platform);
      for (int64_t due = clock.takeDueFrames(Clock::now()); due > 0 && platform.inForeground(); --due) {
        if (platform.exitCode()) break;
        platform.web.deliver();
        platform.tick();
        stale_ = true;
      }
      followFocus(platform.stage);
    }
    // Gone from the screen at once, whatever the ending of the game and its devices then takes.
    SDL_HideWindow(window_.get());
    SDL_PumpEvents();
    return *platform.exitCode();
  }

private:
  // In the background no frame is due, so it sleeps until something happens.
  void handleEventsUntil(Clock::time_point deadline, Platform& platform) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    const int timeout = platform.inForeground() ? static_cast<int>(std::max<int64_t>(left, 0)) : -1;
    SDL_Event event;
    for (bool more = SDL_WaitEventTimeout(&event, timeout); more && !platform.exitCode();
         more = SDL_PollEvent(&event)) {
      handle(event, platform);
    }
  }

  // A touch arrives as the left mouse button. Escape, back and menu, like most keys, do nothing.
  void handle(const SDL_Event& event, Platform& platform) {
    switch (event.type) {
      case SDL_QUIT: return platform.exit(0);
      case SDL_WINDOWEVENT: return handleWindowEvent(event.window, platform);
      case SDL_RENDER_DEVICE_RESET: return renderer_.forgetTextures();
      case SDL_RENDER_TARGETS_RESET: return renderer_.forgetFrame();
      case SDL_TEXTINPUT: return platform.stage.type(event.text.text);
      case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT) platform.press(onStage(event.button.x, event.button.y));
        return;
      case SDL_MOUSEMOTION:
        if (event.motion.state & SDL_BUTTON_LMASK) platform.slide(onStage(event.motion.x, event.motion.y));
        return;
      case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT) platform.release(onStage(event.button.x, event.button.y));
        return;
      case SDL_KEYDOWN:
        if (event.key.keysym.sym == SDLK_BACKSPACE) platform.stage.backspace();
        if (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER) platform.stage.enter();
        return;
    }
  }

  void handleWindowEvent(const SDL_WindowEvent& event, Platform& platform) {
    stale_ = true;
    if (event.event == SDL_WINDOWEVENT_FOCUS_LOST && platform.inForeground()) platform.deactivate();
    if (event.event == SDL_WINDOWEVENT_FOCUS_GAINED && !platform.inForeground()) platform.activate();
  }

  Point onStage(int x, int y) const {
    int width = 1, pixels = 1;
    SDL_GetWindowSize(window_.get(), &width, nullptr);
    SDL_GetWindowSizeInPixels(window_.get(), &pixels, nullptr);
    const double density = static_cast<double>(pixels) / width;
    return renderer_.view().undo({(x + 0.5) * density, (y + 0.5) * density});
  }

  // Text input, and with it any on-screen keyboard, is on only while a field has the focus.
  static void followFocus(const Stage& stage) {
    const bool wanted = static_cast<bool>(stage.focused());
    if (wanted != static_cast<bool>(SDL_IsTextInputActive())) wanted ? SDL_StartTextInput() : SDL_StopTextInput();
  }

  SdlSubsystem video_{SDL_INIT_VIDEO};
  Owned<SDL_Window, SDL_DestroyWindow> window_;
  Renderer renderer_{window_.get()};
  bool stale_ = true;
};

Window::Window(bool fullscreen) : desktop_(std::make_unique<Desktop>(fullscreen)) {}

Window::~Window() = default;

int Window::run(Platform& platform) { return desktop_->run(platform); }

}  // namespace solvane
