#include "platform/display/texture_cache.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <thread>

#include <malloc.h>

#include "platform/assets/pictures.h"
#include "platform/display/in_parallel.h"
#include "platform/display/texels.h"

namespace solvane {
namespace {

// Of memory for textures, sheets included.
constexpr std::size_t budget = 64 << 20;
constexpr std::size_t bookkeeping = 4 << 10;  // what even the smallest texture costs the driver
constexpr int mostSheets = 2;
constexpr std::size_t sheetBytes = std::size_t{Sheets::side} * Sheets::side * sizeof(uint32_t);

uint32_t alphaOf(uint32_t pixel) { return pixel >> 24; }

uint32_t withStraightAlpha(uint32_t pixel) {
  const uint32_t alpha = alphaOf(pixel);
  if (alpha == 0 || alpha == 255) return pixel;
  const auto channel = [&](int shift) { return (pixel >> shift & 0xff) * 255 / alpha << shift; };
  return alpha << 24 | channel(16) | channel(8) | channel(0);
}

// Texts are laid out by a library that keeps its fonts for each thread, so they are rasterised on a few threads of
// their own, which then work beside those that rasterise pictures. A fight's frame can bring half a dozen new texts.
std::vector<Helper>& textCrew() {
  constexpr int threads = 3;
  // NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): one for the process, kept until it ends
  static auto* const crew = new std::vector<Helper>(threads);
  return *crew;
}

bool onTextCrew() { return std::ranges::any_of(textCrew(), &Helper::isCurrent); }

}  // namespace

Bitmap bitmapFor(const TextureCache::Request& request) {
  const Sprite& sprite = *request.sprite;
  Bitmap bitmap;
  if (sprite.picture) {
    bitmap = rasterise(*sprite.picture, request.scale);
  } else if (onTextCrew()) {
    bitmap = rasterise(*sprite.box, sprite.text, sprite.textColour, sprite.caret, request.scale);
  } else {
    textCrew().front().post([&] { bitmap = bitmapFor(request); }).get();
    return bitmap;
  }
  if (request.silhouette) {
    for (uint32_t& pixel : bitmap.pixels) pixel = alphaOf(pixel) * 0x01010101;
  }
  return bitmap;
}

namespace {

bool opaqueAt(const Bitmap& bitmap, int x, int y) {
  return alphaOf(bitmap.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(bitmap.width) +
                               static_cast<std::size_t>(x)]) == 255;
}

// The widest opaque stretch across the row, as tall as it stays opaque above and below.
Rect opaqueCoreAround(const Bitmap& bitmap, int row) {
  int left = 0, right = 0;
  for (int x = 0; x < bitmap.width;) {
    if (!opaqueAt(bitmap, x, row)) {
      ++x;
      continue;
    }
    const int from = x;
    while (x < bitmap.width && opaqueAt(bitmap, x, row)) ++x;
    if (x - from > right - left) left = from, right = x;
  }
  if (right == left) return {};
  const auto rowOpaque = [&](int y) {
    for (int x = left; x < right; ++x) {
      if (!opaqueAt(bitmap, x, y)) return false;
    }
    return true;
  };
  int top = row, bottom = row + 1;
  while (top > 0 && rowOpaque(top - 1)) --top;
  while (bottom < bitmap.height && rowOpaque(bottom)) ++bottom;
  return {1.0 * (bitmap.left + left), 1.0 * (bitmap.top + top), 1.0 * (bitmap.left + right),
          1.0 * (bitmap.top + bottom)};
}

// The largest of those around a few rows: for a panel, most of it, and for a frame round a picture, a side of it.
Rect opaqueCore(const Bitmap& bitmap) {
  Rect largest;
  for (const int eighths : {4, 2, 6, 1, 7}) {
    const int row = bitmap.height * eighths / 8;
    if (row >= largest.top - bitmap.top && row < largest.bottom - bitmap.top) continue;  // found already
    const Rect core = opaqueCoreAround(bitmap, row);
    if (core.width() * core.height() > largest.width() * largest.height()) largest = core;
  }
  return largest;
}

// Without a graphics card every pixel costs, clear or not, so a large picture is drawn as strips that hug its shape.
std::vector<Rect> bandsOf(const Bitmap& bitmap) {
  constexpr int smallest = 80 * 80, bandHeight = 32, smallestGap = 48;
  const auto rect = [&](int left, int top, int right, int bottom) {
    return Rect{1.0 * (bitmap.left + std::max(left, 0)), 1.0 * (bitmap.top + top),
                1.0 * (bitmap.left + std::min(right, bitmap.width)),
                1.0 * (bitmap.top + std::min(bottom, bitmap.height))};
  };
  if (bitmap.width * bitmap.height < smallest) return {rect(0, 0, bitmap.width, bitmap.height)};

  std::vector<Rect> bands;
  for (int top = 0; top < bitmap.height; top += bandHeight) {
    // With a pixel to spare all round, for the filtering.
    std::vector<uint32_t> columns(static_cast<std::size_t>(bitmap.width));
    for (int y = std::max(top - 1, 0); y < std::min(top + bandHeight + 1, bitmap.height); ++y) {
      std::transform(columns.begin(), columns.end(), bitmap.pixels.begin() + std::ptrdiff_t{y} * bitmap.width,
                     columns.begin(), std::bit_or{});
    }
    for (int first = 0; first < bitmap.width; ++first) {
      if (columns[first] == 0) continue;
      int last = first;
      for (int x = first; x < bitmap.width && x - last < smallestGap; ++x) last = columns[x] ? x : last;
      const Rect band = rect(first - 1, top, last + 2, top + bandHeight);
      const bool continues = !bands.empty() && bands.back().left == band.left && bands.back().right == band.right &&
                             bands.back().bottom == band.top;
      continues ? void(bands.back().bottom = band.bottom) : bands.push_back(band);
      first = last;
    }
  }
  return bands;
}

// A texture of its own, holding the pixels; null if the driver cannot make it.
SDL_Texture* ownTexture(SDL_Renderer* renderer, const uint32_t* pixels, int width, int height, int pitch) {
  SDL_Texture* texture = SDL_CreateTexture(renderer, texturePixels, SDL_TEXTUREACCESS_STATIC, width, height);
  if (texture) SDL_UpdateTexture(texture, nullptr, pixels, pitch * static_cast<int>(sizeof(uint32_t)));
  return texture;
}

constexpr double halfOctave = 1.4143;  // and a hair more

// Of `sizes`, the one nearest `scale` within half an octave, larger first, or failing that the smallest above; none, 0.
double nearestOf(const std::vector<double>& sizes, double scale) {
  double best = 0, larger = 0;
  for (const double found : sizes) {
    if (found == scale) return scale;
    if (found > scale * halfOctave) {
      if (larger == 0 || found < larger) larger = found;
      continue;
    }
    const bool better = best == 0 || (found > scale ? best < scale || found < best : best < scale && found > best);
    if (better) best = found;
  }
  return best == 0 ? larger : best;
}

}  // namespace

// All that a texture needs but the driver's copy of the pixels; made on any thread, so that the thread that draws
// only hands the pixels over.
struct TextureCache::Prepared {
  // In the textures' order: for a picture that goes on a sheet, framed as a sheet holds it. Empty if nothing is drawn.
  std::vector<uint32_t> texels;
  int width = 0, height = 0;  // of the picture within its frame
  bool framed = false;
  Rect pixels;
  std::vector<Rect> bands;
  bool opaque = false;
  std::optional<uint32_t> colour;
  Rect core;
  // Of a large picture made ahead, the texture of its own it is handed over in already; `texels` are then let go.
  Owned<SDL_Texture, SDL_DestroyTexture> own;
};

TextureCache::Prepared TextureCache::prepared(const Request& request, bool premultiplied) {
  Bitmap bitmap = bitmapFor(request);
  Prepared made{.pixels = bitmap.extent(), .bands = bandsOf(bitmap)};
  if (!bitmap.pixels.empty()) made.core = opaqueCore(bitmap);
  auto& pixels = bitmap.pixels;
  const bool oneColour = !pixels.empty() && std::ranges::adjacent_find(pixels, std::not_equal_to{}) == pixels.end();
  if (oneColour) {
    bitmap.width = bitmap.height = 1;
    pixels.resize(1);
  }
  if (pixels.empty()) return made;
  if (!premultiplied) std::ranges::transform(pixels, pixels.begin(), withStraightAlpha);
  if (oneColour) made.colour = pixels.front();
  made.opaque = std::ranges::all_of(pixels, [](uint32_t pixel) { return alphaOf(pixel) == 255; });
  toTextureOrder(pixels);
  made.width = bitmap.width;
  made.height = bitmap.height;
  made.framed = Sheets::takes(bitmap.width, bitmap.height);
  made.texels = made.framed ? Sheets::framed(pixels, bitmap.width, bitmap.height) : std::move(pixels);
  return made;
}

// The pictures foreseen, made by helpers of their own while the game goes on. They are few, and each is quick to make
// once parsed, so two helpers keep up without taking many cores from the drawings.
struct TextureCache::Ahead {
  struct Job {
    Sprite sprite;    // a copy, as the scene lasts one drawing
    Request request;  // of `sprite`
    bool started = false, done = false, failed = false;
    bool wanted = true;  // still foreseen, or asked for
    int64_t foreseenAt = 0;
    std::size_t bytes = 0;  // what it was reckoned to take
    Prepared made;
  };

  static constexpr int helpers = 2;
  // Of pixels reckoned for what is on the books, beyond which no more are begun.
  static constexpr std::size_t mostBytes = 16 << 20;
  // A picture is kept on the books for a few drawings after it is no longer foreseen, made or not: what stood in for
  // the thing to come changes as soon as that shows, and it may show only a frame or two later, once it fades in.
  // What is on the books, and so what a drawing finds made ahead, follows from the drawings alone, never from how far
  // the helpers have got.
  static constexpr int64_t keptFor = 4;

  explicit Ahead(bool premultiplied) : premultiplied(premultiplied) {}
  Ahead(const Ahead&) = delete;
  Ahead& operator=(const Ahead&) = delete;
  ~Ahead() {
    {
      const std::scoped_lock lock(mutex);
      stopping = true;
    }
    queued.notify_all();
    for (std::thread& thread : threads) thread.join();
  }

  void serve() {
    std::unique_lock lock(mutex);
    for (;;) {
      queued.wait(lock, [this] { return stopping || !queue.empty(); });
      if (stopping) return;
      const std::shared_ptr<Job> job = queue.front();
      queue.pop_front();
      job->started = true;
      lock.unlock();
      Prepared made;
      bool failed = false;
      try {
        made = prepared(job->request, premultiplied);
      } catch (...) {
        failed = true;  // left for the drawing that asks for it, which will fail as it would have
      }
      lock.lock();
      job->made = std::move(made);
      job->failed = failed;
      job->done = true;
      if (!job->wanted) drop(keyOf(job->request), *job);
      finished.notify_all();
    }
  }

  // Takes the job off the books, if it is still on them, and out of the queue if it is waiting there.
  void drop(const Key& key, const Job& job) {
    if (!job.started) std::erase_if(queue, [&](const auto& queuedJob) { return queuedJob.get() == &job; });
    if (const auto found = jobs.find(key); found != jobs.end() && found->second.get() == &job) jobs.erase(found);
  }

  // What is being made, or was made, ahead for a picture asked for now; null if it was not begun, and then it never
  // will be.
  std::shared_ptr<Job> claim(const Key& key) {
    const std::scoped_lock lock(mutex);
    const auto found = jobs.find(key);
    if (found == jobs.end()) return nullptr;
    std::shared_ptr<Job> job = found->second;
    drop(key, *job);
    return job->started ? job : nullptr;
  }

  // Waits for a claimed job; null if it failed.
  std::optional<Prepared> finish(Job& job) {
    std::unique_lock lock(mutex);
    finished.wait(lock, [&] { return job.done; });
    if (job.failed) return std::nullopt;
    return std::move(job.made);
  }

  // Of what is on the books, made or not: what is begun, and so what later drawings find made ahead, follows from
  // the drawings alone.
  std::size_t bytesBooked() const {
    std::size_t bytes = 0;
    for (const auto& [key, job] : jobs) bytes += job->wanted ? job->bytes : 0;
    return bytes;
  }

  bool premultiplied;
  std::mutex mutex;
  std::condition_variable queued, finished;
  std::map<Key, std::shared_ptr<Job>> jobs;
  std::deque<std::shared_ptr<Job>> queue;
  std::vector<std::thread> threads;  // started when first needed
  bool stopping = false;
  int64_t foresights = 0;
};

TextureCache::TextureCache(SDL_Renderer* renderer, bool premultiplied, bool shareTextures)
    : renderer_(renderer),
      premultiplied_(premultiplied),
      sheets_(renderer, shareTextures ? mostSheets : 0),
      ahead_(std::make_unique<Ahead>(premultiplied)) {}

TextureCache::~TextureCache() = default;

TextureCache::Key TextureCache::keyOf(const Request& request) {
  const Sprite& sprite = *request.sprite;
  const void* source = sprite.picture ? static_cast<const void*>(sprite.picture) : sprite.box;
  const Colour& colour = sprite.textColour;
  return {source, request.scale, request.silhouette, sprite.caret, colour.r, colour.g, colour.b, sprite.text};
}

void TextureCache::keep(std::span<const Request> requests) {
  for (const Request& request : requests) {
    if (const auto found = textures_.find(keyOf(request)); found != textures_.end()) found->second.lastUsed = frame_;
  }
}

void TextureCache::prepare(std::span<const Request> requests) {
  std::set<Key> wanted;
  std::vector<std::pair<Request, Prepared>> pictures, texts;
  const auto want = [&](const Request& request) {
    const Key key = keyOf(request);
    // Marked as used, so that making room for the others does not drop it.
    if (const auto found = textures_.find(key); found != textures_.end()) {
      found->second.lastUsed = frame_;
    } else if (wanted.insert(key).second) {
      (request.sprite->picture ? pictures : texts).emplace_back(request, Prepared{});
    }
  };
  for (const Request& request : requests) {
    want(request);
    // A tinted sprite is drawn with its silhouette too.
    if (request.sprite->tint.amount > 0) want({request.sprite, request.scale, true});
  }
  // What is made ahead already, or is being made, is not made again.
  std::vector<std::pair<std::pair<Request, Prepared>*, std::shared_ptr<Ahead::Job>>> claimed;
  const auto unclaimed = [&](auto& jobs) {
    std::vector<std::pair<Request, Prepared>*> left;
    for (auto& job : jobs) {
      if (auto made = ahead_->claim(keyOf(job.first))) {
        claimed.emplace_back(&job, std::move(made));
      } else {
        left.push_back(&job);
      }
    }
    return left;
  };
  const auto make = [this](auto* job) { job->second = prepared(job->first, premultiplied_); };
  std::vector<std::pair<Request, Prepared>*> textsLeft = unclaimed(texts);
  Shares textsMade = shareAmong(textCrew(), textsLeft, make);
  // The largest first, so that a backdrop is not left to the end while the helpers stand idle; they are handed to the
  // driver in the order asked for.
  std::vector<std::pair<Request, Prepared>*> largestFirst = unclaimed(pictures);
  std::ranges::stable_sort(largestFirst, std::greater{}, [](const auto* job) {
    const Rect box = job->first.sprite->picture->bounds();
    return box.width() * box.height() * job->first.scale * job->first.scale;
  });
  inParallel(largestFirst, make);
  for (auto& [job, made] : claimed) {
    std::optional<Prepared> finished = ahead_->finish(*made);
    finished ? void(job->second = std::move(*finished)) : make(job);
  }
  textsMade.get();
  for (auto* jobs : {&pictures, &texts}) {
    for (auto& [request, made] : *jobs) upload(keyOf(request), std::move(made));
  }
  // The helpers' scratch memory, and the pixels now handed to the driver, would otherwise stay with the process.
  if (!pictures.empty()) malloc_trim(0);
}

bool TextureCache::sameButScale(const Key& one, const Key& other) {
  const auto allButScale = [](const Key& key) {
    return std::tie(std::get<0>(key), std::get<2>(key), std::get<3>(key), std::get<4>(key), std::get<5>(key),
                    std::get<6>(key), std::get<7>(key));
  };
  return allButScale(one) == allButScale(other);
}

// The sizes that the picture is made at already, or else those on the books of what is made ahead, which a drawing
// that asks for it takes, from `least` up to `most`.
std::vector<double> TextureCache::sizesOf(const Key& wanted, double least, double most, bool booked) const {
  Key from = wanted;
  std::get<1>(from) = least;
  std::get<2>(from) = std::get<3>(from) = false;
  std::vector<double> sizes;
  const auto gather = [&](const auto& made, const auto& usable) {
    for (auto entry = made.lower_bound(from); entry != made.end(); ++entry) {
      const Key& key = entry->first;
      if (std::get<0>(key) != std::get<0>(wanted) || std::get<1>(key) > most) break;
      if (sameButScale(key, wanted) && usable(entry->second)) sizes.push_back(std::get<1>(key));
    }
  };
  if (!booked) {
    gather(textures_, [](const Texture&) { return true; });
    return sizes;
  }
  const std::scoped_lock lock(ahead_->mutex);
  gather(ahead_->jobs, [](const std::shared_ptr<Ahead::Job>& job) { return job->wanted; });
  return sizes;
}

double TextureCache::nearScale(const Sprite& sprite, double scale) const {
  // A small picture costs more to make than its size would say, and a larger one shrunk far is still a few pixels.
  constexpr double smallPicture = 64;
  const bool small =
      sprite.picture && sprite.picture->measured() &&
      std::max(sprite.picture->bounds().width(), sprite.picture->bounds().height()) * scale <= smallPicture;
  const double reach = small ? std::pow(halfOctave, 4) : halfOctave * halfOctave;
  for (const bool booked : {false, true}) {
    const double near = nearestOf(sizesOf(keyOf({&sprite, scale}), scale / halfOctave, scale * reach, booked), scale);
    if (near != 0) return near;
  }
  return scale;
}

const Texture& TextureCache::get(const Request& request) {
  Key key = keyOf(request);
  const auto found = textures_.find(key);
  Texture& texture = found != textures_.end() ? found->second : upload(key, madeFor(key, request));
  texture.lastUsed = frame_;
  return texture;
}

TextureCache::Prepared TextureCache::madeFor(const Key& key, const Request& request) {
  if (const auto job = ahead_->claim(key)) {
    if (std::optional<Prepared> made = ahead_->finish(*job)) return std::move(*made);
  }
  return prepared(request, premultiplied_);
}

void TextureCache::foresee(std::span<const Request> requests) {
  book(requests);
  handOver();
}

void TextureCache::book(std::span<const Request> requests) {
  Ahead& ahead = *ahead_;
  const std::scoped_lock lock(ahead.mutex);
  ++ahead.foresights;
  std::set<Key> wanted;
  std::vector<Request> fresh;
  const auto want = [&](const Request& request) {
    Key key = keyOf(request);
    if (textures_.contains(key) || !wanted.insert(key).second) return;
    if (const auto found = ahead.jobs.find(key); found != ahead.jobs.end()) {
      found->second->wanted = true;
      found->second->foreseenAt = ahead.foresights;
    } else {
      fresh.push_back(request);
    }
  };
  for (const Request& request : requests) {
    want(request);
    if (request.sprite->tint.amount > 0) want({request.sprite, request.scale, true});
  }
  for (auto entry = ahead.jobs.begin(); entry != ahead.jobs.end();) {
    Ahead::Job& job = *(entry++)->second;
    if (wanted.contains(keyOf(job.request)) || job.foreseenAt + Ahead::keptFor > ahead.foresights) continue;
    job.wanted = false;
    if (!job.started || job.done) ahead.drop(keyOf(job.request), job);
  }

  // Within the memory allowed, by the size of each, with a text or what is not yet measured counted as small.
  std::size_t bytes = ahead.bytesBooked();
  for (const Request& request : fresh) {
    const Picture* picture = request.sprite->picture;
    const Rect box = picture && picture->measured() ? picture->bounds() : Rect{};
    const auto reckoned =
        bookkeeping + static_cast<std::size_t>(box.width() * box.height() * request.scale * request.scale * 4);
    bytes += reckoned;
    if (bytes > Ahead::mostBytes) break;
    auto job = std::make_shared<Ahead::Job>(
        Ahead::Job{.sprite = *request.sprite, .foreseenAt = ahead.foresights, .bytes = reckoned});
    job->request = {&job->sprite, request.scale, request.silhouette};
    ahead.jobs.emplace(keyOf(job->request), job);
    ahead.queue.push_back(std::move(job));
  }
  if (ahead.queue.empty()) return;
  while (ahead.threads.size() < Ahead::helpers) ahead.threads.emplace_back([&ahead] { ahead.serve(); });
  ahead.queued.notify_all();
}

// A large picture made ahead goes to the driver as soon as it is made, a frame or more before it shows, rather than
// in the frame that shows it, which would spend several milliseconds on it: it has a texture of its own, so where it
// lies is all its own. One a drawing, as each is large. Once made, a job is the drawing thread's alone.
void TextureCache::handOver() {
  std::shared_ptr<Ahead::Job> made;
  {
    const std::scoped_lock lock(ahead_->mutex);
    for (const auto& [key, job] : ahead_->jobs) {
      const Prepared& ready = job->made;
      if (job->done && job->wanted && !ready.framed && !ready.texels.empty()) {
        made = job;
        break;
      }
    }
  }
  if (!made) return;
  Prepared& ready = made->made;
  ready.own.reset(ownTexture(renderer_, ready.texels.data(), ready.width, ready.height, ready.width));
  if (ready.own) ready.texels = {};  // else left to be handed over as it is asked for
}

Texture& TextureCache::upload(Key key, Prepared made) {
  Texture& texture = textures_[std::move(key)];
  texture.serial = ++made_;
  texture.lastUsed = frame_;
  texture.pixels = made.pixels;
  texture.bands = std::move(made.bands);
  texture.opaque = made.opaque;
  texture.colour = made.colour;
  texture.core = made.opaque ? made.pixels : made.core;
  const int width = made.width, height = made.height;
  texture.bytes = bookkeeping + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * sizeof(uint32_t);
  if (made.own) {
    texture.own = std::move(made.own);
    texture.image = texture.own.get();
  }
  if (made.texels.empty()) {
    bytes_ += texture.bytes;
    return texture;
  }

  if (made.framed) {
    // Where the sheets are full, what has not been drawn for longest makes way.
    texture.place = sheets_.put(made.texels.data(), width, height);
    while (!texture.place && forgetOldestOnSheets()) texture.place = sheets_.put(made.texels.data(), width, height);
  }
  if (const auto& place = texture.place) {
    texture.image = place->sheet;
    const auto across = [](int from, int length) {
      return std::pair{(from + 1.0) / Sheets::side, (from + 1.0 + length) / Sheets::side};
    };
    const auto [left, right] = across(place->x, width);
    const auto [top, bottom] = across(place->y, height);
    texture.texels = {left, top, right, bottom};
    texture.bytes = 0;  // the sheets' memory is counted whole
  } else {
    // Framed for a sheet that had no room, it is handed over from within its frame.
    const int pitch = made.framed ? width + 2 : width;
    const uint32_t* first = made.texels.data() + (made.framed ? pitch + 1 : 0);
    texture.own.reset(ownTexture(renderer_, first, width, height, pitch));
    texture.image = texture.own.get();
  }
  bytes_ += texture.bytes;
  return texture;
}

void TextureCache::forget(std::map<Key, Texture>::iterator entry) {
  bytes_ -= entry->second.bytes;
  if (const auto& place = entry->second.place) sheets_.free(*place);
  textures_.erase(entry);
}

// Oldest by when last drawn, and among those by when made: the map's order follows where the pictures lie in memory,
// which changes from run to run, and so would where the pictures that follow land on the sheets. The order is worked
// out once a frame: a screen's first frame can put hundreds of old pictures out.
bool TextureCache::forgetOldestOnSheets() {
  if (evictionsFor_ != frame_) {
    evictionsFor_ = frame_;
    evictions_.clear();
    for (auto entry = textures_.begin(); entry != textures_.end(); ++entry) {
      if (entry->second.place && entry->second.lastUsed < frame_) evictions_.push_back(entry);
    }
    // Youngest first, so that the oldest comes off the back.
    std::ranges::sort(evictions_, std::greater{}, [](const auto& entry) {
      return std::pair{entry->second.lastUsed, entry->second.serial};
    });
  }
  while (!evictions_.empty()) {
    const auto entry = evictions_.back();
    evictions_.pop_back();
    if (entry->second.lastUsed == frame_) continue;  // drawn again since the list was made
    forget(entry);
    return true;
  }
  return false;
}

// The textures of their own are what the sheets leave of the budget.
void TextureCache::endFrame() {
  const std::size_t left = budget - sheets_.inUse() * sheetBytes;
  if (bytes_ > left) {
    std::vector<decltype(textures_)::iterator> byAge;
    for (auto entry = textures_.begin(); entry != textures_.end(); ++entry) {
      if (!entry->second.place) byAge.push_back(entry);
    }
    std::ranges::sort(byAge, {}, [](const auto& entry) {
      return std::pair{entry->second.lastUsed, entry->second.serial};
    });
    for (const auto& entry : byAge) {
      if (bytes_ <= left * 3 / 4 || entry->second.lastUsed == frame_) break;
      forget(entry);
    }
  }
  ++frame_;
}

void TextureCache::clear() {
  foresee({});
  evictions_.clear();
  evictionsFor_ = -1;
  textures_.clear();
  sheets_.clear();
  bytes_ = 0;
}

}  // namespace solvane
