#include <fstream>
#include <functional>
#include <random>

#include <fmt/core.h>
#include <gtest/gtest.h>

#include "drive/temporary_folder.h"
#include "platform/assets/assets.h"
#include "platform/clips/stage.h"
#include "platform/display/damage.h"
#include "platform/display/offscreen.h"
#include "platform/display/raster.h"
#include "platform/display/shelves.h"

namespace solvane {
namespace {

constexpr int width = 720, height = 1200;

DrawCall call(uint64_t texture, PixelBox bounds, uint32_t modulation = 0xffffffff) {
  return {.texture = texture,
          .toWindow = {1, 0, 0, 1, 1.0 * bounds.left, 1.0 * bounds.top},
          .modulation = modulation,
          .blend = 1,
          .crop = {0, 0, width, height},
          .bounds = bounds};
}

// The pixels whose stack of calls differs between the two frames must all lie in the damage: of each stack, what
// lies in front of the foremost call that hides the pixel.
void expectDamageCovers(const std::vector<DrawCall>& before, const std::vector<DrawCall>& now,
                        const std::vector<PixelBox>& damage, const std::string& what) {
  const auto stackAt = [](const std::vector<DrawCall>& calls, int x, int y) {
    const auto within = [x, y](const PixelBox& box) {
      return x >= box.left && x < box.right && y >= box.top && y < box.bottom;
    };
    std::vector<const DrawCall*> stack;
    for (const DrawCall& c : calls) {
      if (within(c.hides)) stack.clear();
      if (within(c.bounds)) stack.push_back(&c);
    }
    return stack;
  };
  for (int y = 0; y < height; y += 2) {
    for (int x = 0; x < width; x += 2) {
      const auto a = stackAt(before, x, y), b = stackAt(now, x, y);
      const bool same = std::ranges::equal(a, b, [](const DrawCall* p, const DrawCall* q) { return *p == *q; });
      if (same) continue;
      const bool covered = std::ranges::any_of(damage, [&](const PixelBox& box) {
        return x >= box.left && x < box.right && y >= box.top && y < box.bottom;
      });
      ASSERT_TRUE(covered) << what << ": pixel " << x << "," << y << " changes outside the damage";
    }
  }
}

TEST(Damage, CoversEveryChangedPixelAndLittleElse) {
  // Three layers over the whole window, as a screen has, and small things in front of them.
  const std::vector<DrawCall> back{call(1, {0, 0, width, height}), call(2, {0, 0, width, height}, 0x80808080),
                                   call(3, {0, 0, width, height}, 0x80808080)};
  const DrawCall a = call(10, {40, 40, 100, 100}), b = call(11, {300, 600, 420, 700}),
                 c = call(12, {600, 40, 660, 100}), d = call(13, {360, 640, 480, 740});
  const auto frame = [&](std::vector<DrawCall> front) {
    std::vector<DrawCall> calls = back;
    calls.insert(calls.end(), front.begin(), front.end());
    return calls;
  };
  const std::vector<DrawCall> base = frame({a, b, c, d});
  const auto moved = [](DrawCall moving, int by) {
    moving.toWindow.tx += by;
    moving.bounds.left += by, moving.bounds.right += by;
    return moving;
  };
  const std::vector<std::pair<std::string, std::vector<DrawCall>>> changes{
      {"moved", frame({moved(a, 30), b, c, d})},
      {"recoloured", frame({a, b, call(12, {600, 40, 660, 100}, 0x40404040), d})},
      {"another texture in the same place", frame({a, b, call(14, {600, 40, 660, 100}), d})},
      {"removed", frame({a, c, d})},
      {"added", frame({a, b, c, d, call(15, {200, 200, 260, 260})})},
      {"two overlapping swapped", frame({a, c, d, b})},
      // Each call keeps the one before it here but for a and c, which do not touch where b and d overlap.
      {"two runs swapped", frame({c, d, a, b})},
      {"one repeated, in a new order", frame({a, b, a, d, a, c})},
  };
  for (const auto& [what, now] : changes) {
    const std::vector<PixelBox> damage = damageBetween(base, now, width, height);
    expectDamageCovers(base, now, damage, what);
    expectDamageCovers(now, base, damageBetween(now, base, width, height), what + ", undone");
    int64_t area = 0;
    for (const PixelBox& box : damage) area += box.area();
    EXPECT_LT(area, int64_t{width} * height / 2) << what;
  }
  EXPECT_TRUE(damageBetween(base, base, width, height).empty());
}

TEST(Damage, LeavesOutWhatAnOpaqueCallInFrontHides) {
  DrawCall panel = call(20, {100, 500, 600, 1000});
  panel.hides = {110, 510, 590, 990};
  // Layers over the whole window, as a screen has, behind a panel with things behind it and in front.
  const DrawCall back = call(1, {0, 0, width, height}), sky = call(2, {0, 0, width, height}, 0x80808080),
                 hidden = call(16, {200, 600, 260, 660}), peeking = call(17, {400, 700, 660, 760}),
                 front = call(18, {300, 700, 360, 760});
  const std::vector<DrawCall> base{back, sky, hidden, peeking, panel, front};
  const auto areaOf = [](const std::vector<PixelBox>& damage) {
    int64_t area = 0;
    for (const PixelBox& box : damage) area += box.area();
    return area;
  };
  const auto moved = [](DrawCall moving, int by) {
    moving.toWindow.ty += by;
    moving.bounds.top += by, moving.bounds.bottom += by;
    if (!moving.hides.empty()) moving.hides.top += by, moving.hides.bottom += by;
    return moving;
  };
  EXPECT_TRUE(damageBetween(base, {back, sky, moved(hidden, 40), peeking, panel, front}, width, height).empty());

  const std::vector<std::pair<std::string, std::vector<DrawCall>>> changes{
      {"half hidden, moved", {back, sky, hidden, moved(peeking, 20), panel, front}},
      {"in front of it, moved", {back, sky, hidden, peeking, panel, moved(front, 20)}},
      {"the panel moved", {back, sky, hidden, peeking, moved(panel, 30), front}},
      {"the panel gone", {back, sky, hidden, peeking, front}},
      {"the hidden one brought in front", {back, sky, peeking, panel, hidden, front}},
  };
  for (const auto& [what, now] : changes) {
    const std::vector<PixelBox> damage = damageBetween(base, now, width, height);
    expectDamageCovers(base, now, damage, what);
    expectDamageCovers(now, base, damageBetween(now, base, width, height), what + ", undone");
  }
  // Of the one mostly hidden, the part that shows, on the grid: not the 272 pixels across it spans.
  EXPECT_LE(areaOf(damageBetween(base, changes[0].second, width, height)), 96 * 192);
}

TEST(Damage, IsTheWholeWindowWhereThatIsCheaper) {
  const std::vector<DrawCall> before{call(1, {0, 0, width, height}), call(2, {0, 0, 60, 60})};
  const std::vector<DrawCall> now{call(1, {0, 0, width, height}), call(3, {0, 0, 60, 60})};
  EXPECT_EQ(damageBetween(before, now, width, height), (std::vector<PixelBox>{{0, 0, width, height}}));
}

// A screen drawn after others, mending the frame kept from before, must look exactly as if drawn afresh.
TEST(Shelves, PackWithoutOverlapAndGiveAllRoomBack) {
  constexpr int side = 256;
  Shelves shelves(side);
  struct Taken {
    Shelves::Spot spot;
    int width, height;
  };
  std::vector<Taken> taken;
  std::mt19937 dice(7);
  const auto overlap = [](const Taken& a, const Taken& b) {
    return a.spot.x < b.spot.x + b.width && b.spot.x < a.spot.x + a.width && a.spot.y < b.spot.y + b.height &&
           b.spot.y < a.spot.y + a.height;
  };
  int refused = 0;
  for (int round = 0; round < 4000; ++round) {
    if (!taken.empty() && dice() % 5 < 2) {
      const auto which = taken.begin() + static_cast<std::ptrdiff_t>(dice() % taken.size());
      shelves.giveBack(which->spot, which->width);
      taken.erase(which);
      continue;
    }
    const Taken wanted{{}, 1 + static_cast<int>(dice() % 90), 1 + static_cast<int>(dice() % 60)};
    const auto spot = shelves.take(wanted.width, wanted.height);
    if (!spot) {
      ++refused;
      continue;
    }
    const Taken made{*spot, wanted.width, wanted.height};
    ASSERT_TRUE(made.spot.x >= 0 && made.spot.y >= 0 && made.spot.x + made.width <= side &&
                made.spot.y + made.height <= side);
    for (const Taken& other : taken) ASSERT_FALSE(overlap(made, other)) << "round " << round;
    taken.push_back(made);
  }
  EXPECT_GT(refused, 0) << "the square never filled, so giving back was never needed";
  for (const Taken& each : taken) shelves.giveBack(each.spot, each.width);
  EXPECT_TRUE(shelves.empty());
  const auto whole = shelves.take(side, side);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->x, 0);
  EXPECT_EQ(whole->y, 0);
}

TEST(Shelves, AnEmptyRowServesASmallerPictureAndKeepsTheRest) {
  Shelves shelves(64);
  const auto tall = shelves.take(64, 40), below = shelves.take(64, 24);
  ASSERT_TRUE(tall && below);
  shelves.giveBack(*tall, 64);
  // The 40 rows freed at the top hold a 16-row picture and then a 24-row one, both above the one still there.
  const auto small = shelves.take(10, 16), next = shelves.take(64, 24);
  ASSERT_TRUE(small && next);
  EXPECT_EQ(small->y, 0);
  EXPECT_EQ(next->y, 16);
  EXPECT_FALSE(shelves.take(64, 8));
}

Bitmap drawnAfresh(const Scene& scene) {
  Offscreen screen(1);
  screen.draw(scene);
  return screen.pixels();
}

void grow(Sprite& sprite, double by) {
  sprite.scale *= by;
  sprite.toStage = sprite.toStage * Matrix{by, 0, 0, by, 0, 0};
}

Scene changedFrom(Scene scene, const std::function<void(Scene&)>& change) {
  change(scene);
  return scene;
}

class Drawing : public testing::Test {
protected:
  Scene load(std::string_view clips) {
    write("clips/test.xml", fmt::format("<clips>{}</clips>", clips));
    write("art/none.svg", R"(<svg xmlns="http://www.w3.org/2000/svg"/>)");
    write("data/colours.tsv", "colour\nplum\n");
    assets.emplace(folder_.path());
    stage.emplace(assets->clip("root"));
    Scene scene;
    addToScene(*stage, scene);
    return scene;
  }

  // Each frame drawn after the one before it, mending it, must match the same frame drawn on its own.
  static void expectMendedLikeFresh(const std::vector<std::pair<std::string, Scene>>& frames) {
    std::vector<Bitmap> mended;
    {
      Offscreen screen(1);
      for (const auto& frame : frames) {
        screen.draw(frame.second);
        mended.push_back(screen.pixels());
      }
    }
    for (std::size_t i = 0; i < frames.size(); ++i) {
      Offscreen screen(1);
      screen.draw(frames[i].second);
      EXPECT_TRUE(screen.pixels().pixels == mended[i].pixels) << frames[i].first;
    }
  }

  std::optional<Assets> assets;
  std::optional<Stage> stage;

private:
  void write(const char* file, std::string_view text) {
    std::filesystem::create_directories((folder_.path() / file).parent_path());
    std::ofstream(folder_.path() / file) << text;
  }

  drive::TemporaryFolder folder_;
};

TEST_F(Drawing, MendingTheLastFrameLooksTheSameAsDrawingAfresh) {
  const Scene base = load(R"(<clip id="root">
      <shape><rect width="480" height="800" fill="#2a6" stroke="none"/></shape>
      <shape alpha="0.4"><rect width="480" height="800" fill="#fc8" stroke="none"/></shape>
      <shape alpha="0.3"><rect width="480" height="800" fill="#48f" stroke="none"/></shape>
      <shape alpha="0.3"><rect width="480" height="800" fill="#f48" stroke="none"/></shape>
      <shape x="40" y="40"><circle r="20" fill="#fff" stroke="none"/></shape>
      <shape x="200" y="400" alpha="0.6"><circle r="60" fill="#00f" stroke="none"/></shape>
      <shape x="420" y="40"><circle r="20" fill="#000" stroke="none"/></shape>
      <shape x="240" y="420" alpha="0.6"><circle r="60" fill="#f00" stroke="none"/></shape>
      <text x="240" y="700">Hello</text></clip>)");
  ASSERT_EQ(base.size(), 9U);
  constexpr std::size_t a = 4, b = 5, c = 6, d = 7, words = 8;
  const auto changed = [&](const std::function<void(Scene&)>& change) { return changedFrom(base, change); };
  const std::vector<std::pair<std::string, Scene>> frames{
      {"first", base},
      {"moved by part of a pixel", changed([&](Scene& s) { s[a].toStage.tx += 13.4, s[a].moving = true; })},
      {"two overlapping swapped", changed([&](Scene& s) { std::swap(s[b], s[d]); })},
      {"two runs swapped", changed([&](Scene& s) { std::rotate(s.begin() + a, s.begin() + c, s.end() - 1); })},
      {"a new text", changed([&](Scene& s) { s[words].text = "World"; })},
      {"removed", changed([&](Scene& s) { s.erase(s.begin() + c); })},
      {"faded and cropped", changed([&](Scene& s) {
         s[b].alpha = 0.3, s[d].crop = {200, 380, 300, 480};
       })},
      {"back as it was", base},
  };

  expectMendedLikeFresh(frames);
}

TEST_F(Drawing, MendingBehindAnOpaquePanelLooksTheSameAsDrawingAfresh) {
  const Scene base = load(R"(<clip id="root">
      <shape><rect width="480" height="800" fill="#2a6" stroke="none"/></shape>
      <shape alpha="0.4"><rect width="480" height="800" fill="#fc8" stroke="none"/></shape>
      <shape alpha="0.3"><rect width="480" height="800" fill="#48f" stroke="none"/></shape>
      <shape x="100" y="300"><circle r="30" fill="#f00" stroke="none"/></shape>
      <shape x="70" y="214"><circle r="4" fill="#00f" stroke="none"/></shape>
      <shape x="60" y="200"><rect width="300" height="400" rx="48" fill="#fff6e0" stroke="#3a2a4d"/></shape>
      <text x="200" y="400">Hello</text></clip>)");
  ASSERT_EQ(base.size(), 7U);
  constexpr std::size_t ball = 3, cornerBall = 4, panel = 5;
  const auto changed = [&](const std::function<void(Scene&)>& change) { return changedFrom(base, change); };
  const std::vector<std::pair<std::string, Scene>> frames{
      {"first", base},
      {"behind the panel's edge, moved", changed([&](Scene& s) { s[ball].toStage.tx -= 17.5, s[ball].moving = true; })},
      {"wholly behind it, moved", changed([&](Scene& s) { s[ball].toStage.tx += 80, s[ball].moving = true; })},
      {"behind its round corner, moved", changed([&](Scene& s) { s[cornerBall].toStage.ty += 1; })},
      {"the panel moved", changed([&](Scene& s) { s[panel].toStage.ty += 9; })},
      {"the panel faded", changed([&](Scene& s) { s[panel].alpha = 0.5; })},
      {"back as it was", base},
  };
  expectMendedLikeFresh(frames);
}

// What lies wholly behind the opaque part of a panel is left undrawn; what peeks out at a round corner is not.
TEST_F(Drawing, APictureShowsUnlessWhollyBehindAnOpaquePanel) {
  const Scene scene = load(R"(<clip id="root">
      <shape><rect width="480" height="800" fill="#2a6" stroke="none"/></shape>
      <shape x="100" y="300"><circle r="30" fill="#f00" stroke="none"/></shape>
      <shape x="70" y="214"><circle r="4" fill="#00f" stroke="none"/></shape>
      <shape x="60" y="200"><rect width="300" height="400" rx="48" fill="#fff6e0" stroke="#3a2a4d"/></shape></clip>)");
  ASSERT_EQ(scene.size(), 4U);
  const auto drawn = [](const Scene& shown) {
    Offscreen screen(1);
    screen.draw(shown);
    return screen.pixels().pixels;
  };
  const auto without = [&](std::size_t sprite) {
    return changedFrom(scene, [&](Scene& s) { s.erase(s.begin() + static_cast<std::ptrdiff_t>(sprite)); });
  };
  const auto all = drawn(scene);
  EXPECT_TRUE(all == drawn(without(1))) << "the ball wholly behind shows";
  EXPECT_FALSE(all == drawn(without(2))) << "the ball at the corner is hidden";
}

// What lies partly behind the opaque part of a panel is left undrawn there, and looks just as before around it.
TEST_F(Drawing, APicturePartlyBehindAnOpaquePanelIsWholeAroundIt) {
  const Scene scene = load(R"(<clip id="root">
      <shape><rect width="480" height="800" fill="#2a6" stroke="none"/></shape>
      <shape alpha="0.4"><rect width="480" height="800" fill="#fc8" stroke="none"/></shape>
      <shape x="60" y="300" alpha="0.6"><circle r="40" fill="#f00" stroke="none"/></shape>
      <shape x="60" y="200"><rect width="300" height="400" rx="48" fill="#fff6e0" stroke="#3a2a4d"/></shape></clip>)");
  ASSERT_EQ(scene.size(), 4U);
  constexpr PixelBox panel{58, 198, 362, 602};  // with a pixel to spare for its outline's softened edge
  const auto drawn = [](const Scene& shown) {
    Offscreen screen(1);
    screen.draw(shown);
    return screen.pixels();
  };
  const Bitmap all = drawn(scene), unhidden = drawn(changedFrom(scene, [](Scene&s) { s.pop_back(); }));
  ASSERT_EQ(all.pixels.size(), unhidden.pixels.size());
  int differing = 0;
  for (int y = 0; y < all.height; ++y) {
    for (int x = 0; x < all.width; ++x) {
      const auto at = static_cast<std::size_t>(y) * static_cast<std::size_t>(all.width) + static_cast<std::size_t>(x);
      const bool onPanel = x >= panel.left && x < panel.right && y >= panel.top && y < panel.bottom;
      if (!onPanel && all.pixels[at] != unhidden.pixels[at]) ++differing;
    }
  }
  EXPECT_EQ(differing, 0);
}

// What is foreseen is made ahead but not drawn; the frames that then show it, as foreseen or at another size, look as
// they would have had it never been foreseen. The second frame follows the first at once, while the pictures are
// still being made.
TEST_F(Drawing, AForeseenPictureIsDrawnOnlyOnceShownAndAsIfNeverForeseen) {
  const Scene first = load(R"(<clip id="root">
      <shape><rect width="480" height="800" fill="#2a6" stroke="none"/></shape>
      <shape name="coming" x="200" y="300" hidden="1" foreseen="1"><circle r="40" fill="#f80" stroke="#3a2a4d"/></shape>
      <shape name="ball" x="300" y="500"><circle r="30" fill="#48f" stroke="#3a2a4d"/></shape></clip>)");
  const Clip root = stage->root(), coming = root["coming"], ball = root["ball"];
  constexpr Tint hit{{1, 0, 0}, 0.7};
  ball.foresee(true, hit);
  const auto scene = [&] {
    Scene made;
    addToScene(*stage, made);
    return made;
  };
  const auto unforeseen = [](Scene shown) {
    std::erase_if(shown, [](const Sprite& sprite) { return sprite.foreseen; });
    return shown;
  };
  const Scene waiting = scene();
  ASSERT_EQ(std::ranges::count(waiting, true, &Sprite::foreseen), 2);
  ASSERT_EQ(first.size(), 3U);

  std::vector<std::pair<std::string, Scene>> frames{{"waiting", waiting}};
  coming.show();
  ball.setTint(hit);
  frames.emplace_back("shown, and the ball hit", scene());
  coming.setScaleX(1.5);
  coming.setScaleY(1.5);
  ball.setTint({});
  frames.emplace_back("grown", scene());
  std::vector<Bitmap> drawn;
  {
    Offscreen screen(1);
    for (const auto& frame : frames) {
      screen.draw(frame.second);
      drawn.push_back(screen.pixels());
    }
  }
  Offscreen unseeing(1);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    unseeing.draw(unforeseen(frames[i].second));
    EXPECT_TRUE(unseeing.pixels().pixels == drawn[i].pixels) << frames[i].first;
  }
}

// A zooming sprite may be drawn from a size of it made already, but never from another text's.
TEST_F(Drawing, AZoomingTextIsDrawnFromItsOwnPixels) {
  Scene scene = load(R"(<clip id="root">
      <shape><rect width="480" height="800" fill="#2a6" stroke="none"/></shape>
      <text x="240" y="400">Hello</text></clip>)");
  ASSERT_EQ(scene.size(), 2U);
  Sprite& words = scene[1];
  words.zooming = true;
  Offscreen screen(1);
  screen.draw(scene);
  grow(words, 1.2);
  words.text = "World";
  screen.draw(scene);
  EXPECT_TRUE(screen.pixels().pixels == drawnAfresh(scene).pixels);
}

// A zooming picture takes a size of it made already before its own size made ahead for a stand-in, which it would
// have to wait for: it is drawn as if nothing had been foreseen.
TEST_F(Drawing, AZoomingPictureTakesANearSizeMadeBeforeOneMadeAhead) {
  const Scene first = load(R"(<clip id="root">
      <shape><rect width="480" height="800" fill="#2a6" stroke="none"/></shape>
      <shape x="240" y="400"><circle r="40" fill="#f80" stroke="#3a2a4d"/></shape></clip>)");
  ASSERT_EQ(first.size(), 2U);
  Scene waiting = first;
  waiting[1].zooming = true;
  Sprite standIn = waiting[1];
  standIn.foreseen = true;
  grow(standIn, 1.41);
  Scene grown = waiting;
  grow(grown[1], 1.41);
  waiting.push_back(standIn);

  Offscreen screen(1);
  screen.draw(changedFrom(waiting, [](Scene& scene) { scene.pop_back(); }));
  screen.draw(waiting);
  screen.draw(grown);
  Offscreen unseeing(1);
  unseeing.draw(changedFrom(waiting, [](Scene& scene) { scene.pop_back(); }));
  unseeing.draw(grown);
  EXPECT_TRUE(screen.pixels().pixels == unseeing.pixels().pixels);
}

// Small pictures share textures; drawn between pixels, turned or scaled, they must look as they would from textures
// of their own, and take nothing from their neighbours there. Filtering may round a shade the other way.
TEST_F(Drawing, PicturesSharingATextureLookAsOnTexturesOfTheirOwn) {
  Scene scene = load(R"(<clip id="root">
      <shape><rect width="480" height="800" fill="#0f0" stroke="none"/></shape>
      <shape x="100" y="100"><rect width="30" height="30" fill="#f00" stroke="none"/></shape>
      <shape x="300" y="300"><rect width="30" height="30" fill="#00f" stroke="none"/></shape>
      <shape x="200" y="500" alpha="0.7"><circle r="40" fill="#fc0" stroke="#3a2a4d"/></shape>
      <text x="240" y="700">Hello</text></clip>)");
  ASSERT_EQ(scene.size(), 5U);
  for (Sprite& sprite : scene) sprite.moving = true;
  scene[1].toStage.tx += 0.5, scene[1].toStage.ty += 0.25;
  scene[2].toStage = scene[2].toStage * Matrix{0.9, 0.3, -0.3, 0.9, 0, 0};
  scene[3].toStage = scene[3].toStage * Matrix{1.37, 0, 0, 1.37, 0.3, 0.6};
  scene[4].toStage.tx += 0.75;
  const auto drawn = [&](bool shareTextures) {
    Offscreen screen(1.5, shareTextures);
    screen.draw(scene);
    return screen.pixels();
  };
  const Bitmap shared = drawn(true), own = drawn(false);
  ASSERT_EQ(shared.pixels.size(), own.pixels.size());
  int worst = 0;
  for (std::size_t i = 0; i < own.pixels.size(); ++i) {
    for (const int shift : {0, 8, 16}) {
      const auto channel = [&](uint32_t pixel) { return static_cast<int>(pixel >> shift & 0xff); };
      worst = std::max(worst, std::abs(channel(shared.pixels[i]) - channel(own.pixels[i])));
    }
  }
  EXPECT_LE(worst, 2);
}

// A line of wide letters in a box of two lines at the smallest size: it narrows until it fits, and is cut only past
// that. A cut line ends in the same "..." whatever its last letters were, so the two texts would draw alike.
TEST(Text, WrappedLinesNarrowBeforeTheyAreCut) {
  TextBox box;
  box.style = {.font = "M PLUS 2", .size = 15, .weight = 600};
  box.width = 388;
  box.height = 34;
  const auto drawnLines = [&](const std::string& text) { return rasterise(box, text, {}, false, 1); };
  const Bitmap wide = drawnLines(std::string(100, 'W')), ending = drawnLines(std::string(99, 'W') + "M");
  EXPECT_NE(wide.pixels, ending.pixels) << "cut short";
  EXPECT_LE(wide.height, box.height + 4) << "more than two lines";
  EXPECT_LE(wide.width, box.width + 4);

  const Bitmap past = drawnLines(std::string(140, 'W')), pastEnding = drawnLines(std::string(139, 'W') + "M");
  EXPECT_EQ(past.pixels, pastEnding.pixels) << "too narrow to read, and still not cut";
  const Bitmap shortLine = drawnLines("Hi");
  EXPECT_LT(shortLine.width, 30) << "narrowed, or not at its own size";
}

// A dash is a bar with square corners. Its outline is the bar grown by the outline's width all round, in the
// outline's colour, with round corners; a drop adds as much again below.
TEST(Text, AnOutlineGrowsTheTextAllRoundWithRoundCorners) {
  constexpr double scale = 2;
  constexpr int grow = 8, lip = 6;  // pixels
  // Of the pixel at (x, y) from the origin of what is drawn.
  const auto at = [](const Bitmap& bitmap, int x, int y) {
    return bitmap.pixels[static_cast<std::size_t>(y - bitmap.top) * static_cast<std::size_t>(bitmap.width) +
                         static_cast<std::size_t>(x - bitmap.left)];
  };
  const auto solid = [&](const Bitmap& bitmap) {
    PixelBox box{bitmap.left + bitmap.width, bitmap.top + bitmap.height, bitmap.left, bitmap.top};
    for (int y = bitmap.top; y < bitmap.top + bitmap.height; ++y) {
      for (int x = bitmap.left; x < bitmap.left + bitmap.width; ++x) {
        if (at(bitmap, x, y) >> 24 < 128) continue;
        box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1), std::max(box.bottom, y + 1)};
      }
    }
    return box;
  };
  TextBox box;
  box.style = {.font = "M PLUS 2", .size = 40, .weight = 800, .outline = {0, 0, 1}};
  const PixelBox bar = solid(rasterise(box, "-", {1, 1, 1}, false, scale));
  for (const double drop : {0.0, lip / scale}) {
    box.style.edge = grow / scale, box.style.drop = drop;
    const Bitmap outlined = rasterise(box, "-", {1, 1, 1}, false, scale);
    const PixelBox outline = solid(outlined);
    const int below = drop > 0 ? lip : 0;
    EXPECT_NEAR(outline.left, bar.left - grow, 1) << drop;
    EXPECT_NEAR(outline.right, bar.right + grow, 1) << drop;
    EXPECT_NEAR(outline.top, bar.top - grow, 1) << drop;
    EXPECT_NEAR(outline.bottom, bar.bottom + grow + below, 1) << drop;
    const int middle = (bar.left + bar.right) / 2;
    EXPECT_EQ(at(outlined, middle, (bar.top + bar.bottom) / 2), 0xffffffff) << "the text on top";
    EXPECT_EQ(at(outlined, middle, bar.top - grow / 2), 0xff0000ff) << "the outline";
    EXPECT_EQ(at(outlined, middle, bar.bottom + grow / 2 + below), 0xff0000ff) << "the outline";
    for (const auto& [x, y] : {std::pair{outline.left + 1, outline.top + 1},
                               {outline.right - 2, outline.top + 1},
                               {outline.left + 1, outline.bottom - 2},
                               {outline.right - 2, outline.bottom - 2}}) {
      EXPECT_LT(at(outlined, x, y) >> 24, 64) << "a square corner at " << x << ", " << y;
    }
  }
}

}  // namespace
}  // namespace solvane
