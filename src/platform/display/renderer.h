// Composites a scene from cached textures, with the stage scaled to fit the window and its proportions kept.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include <SDL.h>

#include "platform/display/damage.h"
#include "platform/display/scene.h"
#include "platform/display/texture_cache.h"

namespace solvane {

class Renderer {
public:
  explicit Renderer(SDL_Window* window, bool shareTextures = true);

  void draw(const Scene& scene);
  void present() { SDL_RenderPresent(renderer_.get()); }

  // What has been drawn and not yet presented, from the top left corner; reading it waits for the drawing to finish.
  Bitmap readPixels(int width, int height) const;

  // From the stage to the window's pixels.
  Matrix view() const;

  // After the graphics device has lost its textures.
  void forgetTextures() {
    cache_.clear();
    frame_.reset();
    forgetFrame();
  }

  // After the graphics device has lost what was drawn: the next frame is drawn whole.
  void forgetFrame() { kept_ = false; }

private:
  enum class Blend { replace, over, add };
  static constexpr std::size_t mostHoles = 4;  // of the parts of a call hidden by others, those left undrawn

  std::vector<TextureCache::Request> whatCanBeSeen(const Scene& scene);
  void foresee(const Scene& scene);
  double rasterScale(const Sprite& sprite) const;
  bool coversStage(const Sprite& sprite);
  void plan(const Sprite& sprite, double scale);
  void plan(const Texture& texture, const Matrix& toWindow, Colour colour, double alpha, Blend blend, bool inMotion,
            const PixelBox& crop, const PixelBox& hides = {});
  bool keepFrame(int width, int height);
  void findHidden();
  void cutHoles(const std::vector<Rect>& bands, const Matrix& toWindow, const std::array<PixelBox, mostHoles>& holes);
  void drawAll();
  void drawWithin(const PixelBox& box);
  void issue(std::size_t call, const PixelBox& within);
  void setClip(const PixelBox& box);

  Owned<SDL_Renderer, SDL_DestroyRenderer> renderer_;
  bool premultiplied_;
  TextureCache cache_;
  Matrix view_;
  std::optional<PixelBox> clip_;
  std::vector<SDL_Vertex> vertices_;

  // This frame's draws, with their textures, and the last frame's. The last frame is kept in `frame_`, so that
  // only what has changed need be drawn again.
  std::vector<DrawCall> calls_, lastCalls_;
  std::vector<const Texture*> textures_;
  std::vector<bool> inMotion_;                          // of this frame's calls, those of sprites that move or zoom
  std::vector<bool> hidden_;                            // of this frame's calls, those that need not be drawn
  std::vector<std::array<PixelBox, mostHoles>> holes_;  // of each call, the largest parts hidden by those in front
  std::vector<Rect> pieces_;
  Owned<SDL_Texture, SDL_DestroyTexture> frame_;
  bool kept_ = false;  // whether `frame_` holds the last frame
};

}  // namespace solvane
