// Rasterises each picture and text once at the size shown, and keeps the textures most lately used.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include <SDL.h>

#include "platform/display/raster.h"
#include "platform/display/scene.h"
#include "platform/display/sheets.h"
#include "platform/owned.h"

namespace solvane {

struct Texture {
  SDL_Texture* image = nullptr;  // what it is drawn from, its own or a sheet; null if nothing is drawn
  Rect pixels;                   // what it covers, from the sprite's origin
  Rect texels{0, 0, 1, 1};       // where that lies in `image`, from 0 to 1 across it
  std::vector<Rect> bands;       // the parts of `pixels` worth drawing
  bool opaque = false;
  std::optional<uint32_t> colour;              // that of every pixel, where all are alike, as ARGB
  Rect core;                                   // a part of `pixels` where it is opaque, if any
  std::optional<Sheets::Place> place;          // on a sheet, or
  Owned<SDL_Texture, SDL_DestroyTexture> own;  // a texture of its own
  uint64_t serial = 0;                         // a number of its own, which no other texture made before or after has
  std::size_t bytes = 0;
  int64_t lastUsed = 0;
};

class TextureCache {
public:
  struct Request {
    const Sprite* sprite = nullptr;
    double scale = 1;         // pixels to the unit
    bool silhouette = false;  // the same shape, all white
  };

  // With `premultiplied` off, for renderers that cannot blend that way, textures have straight alpha.
  TextureCache(SDL_Renderer* renderer, bool premultiplied, bool shareTextures = true);
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;
  ~TextureCache();

  // Marks what is made already of these as in use in this frame, so that making room for others leaves it.
  void keep(std::span<const Request> requests);

  // Makes all the missing pictures at once, which is quicker than one by one.
  void prepare(std::span<const Request> requests);

  // Starts making, on helper threads, the pictures that drawings to come are foreseen to ask for, which are then
  // handed over when first asked for, or waited for if they are still being made. What is no longer foreseen, and
  // has not been asked for, is given up. Making them changes nothing in the cache until they are asked for, so what
  // is drawn is the same as if they were made then.
  void foresee(std::span<const Request> requests);

  // Good until the next `endFrame`.
  const Texture& get(const Request& request);

  // Of the sizes the sprite is rasterised at already, the one nearest `scale` within half an octave, larger first, or
  // failing that the smallest within an octave above it, or two for a picture that is small at `scale`; where none is,
  // the same of those on the books to be made ahead, which a drawing would wait for; otherwise `scale`.
  double nearScale(const Sprite& sprite, double scale) const;

  // Drops the textures unused for longest while there are too many.
  void endFrame();
  void clear();

private:
  using Key = std::tuple<const void*, double, bool, bool, double, double, double, std::string>;

  struct Prepared;
  struct Ahead;

  static Key keyOf(const Request& request);
  void book(std::span<const Request> requests);
  void handOver();
  static bool sameButScale(const Key& one, const Key& other);
  std::vector<double> sizesOf(const Key& wanted, double least, double most, bool booked) const;
  static Prepared prepared(const Request& request, bool premultiplied);
  Prepared madeFor(const Key& key, const Request& request);
  Texture& upload(Key key, Prepared made);
  void forget(std::map<Key, Texture>::iterator entry);
  bool forgetOldestOnSheets();

  SDL_Renderer* renderer_;
  bool premultiplied_;
  std::map<Key, Texture> textures_;
  Sheets sheets_;
  std::size_t bytes_ = 0;  // of the textures that have their own
  int64_t frame_ = 0;
  uint64_t made_ = 0;
  std::unique_ptr<Ahead> ahead_;
  // What may make way on the sheets, in the order it does, for the frame `evictionsFor_`.
  std::vector<std::map<Key, Texture>::iterator> evictions_;
  int64_t evictionsFor_ = -1;
};

// The pixels asked for, rasterised on this thread or, for a text, on the one that rasterises texts.
Bitmap bitmapFor(const TextureCache::Request& request);

}  // namespace solvane
