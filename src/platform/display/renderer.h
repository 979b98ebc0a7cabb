// Composites a scene from cached textures, with the stage scaled to fit the window and its proportions kept.
#pragma once

#include <SDL.h>

#include "platform/display/scene.h"
#include "platform/display/texture_cache.h"

namespace solvane {

class Renderer {
public:
  explicit Renderer(SDL_Window* window);

  void draw(const Scene& scene);
  void present() { SDL_RenderPresent(renderer_.get()); }

  // What has been drawn and not yet presented, from the top left corner; reading it waits for the drawing to finish.
  Bitmap readPixels(int width, int height) const;

  // From the stage to the window's pixels.
  Matrix view() const;

  // After the graphics device has lost its textures.
  void forgetTextures() { cache_.clear(); }

private:
  enum class Blend { replace, over, add };

  std::vector<TextureCache::Request> whatCanBeSeen(const Scene& scene);
  double rasterScale(const Sprite& sprite) const;
  bool coversStage(const Sprite& sprite);
  void draw(const Sprite& sprite, double scale);
  void drawTexture(const Texture& texture, const Matrix& toWindow, Colour colour, double alpha, Blend blend);
  void setCrop(const Rect& crop);

  Owned<SDL_Renderer, SDL_DestroyRenderer> renderer_;
  bool premultiplied_;
  TextureCache cache_;
  Matrix view_;
  SDL_Rect crop_{};
  std::vector<SDL_Vertex> vertices_;
};

}  // namespace solvane
