#include "platform/display/raster.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include <fmt/core.h>
#include <librsvg/rsvg.h>
#include <pango/pangocairo.h>

#include "platform/assets/pictures.h"
#include "platform/owned.h"

namespace solvane {
namespace {

using Surface = Owned<cairo_surface_t, cairo_surface_destroy>;
using Pen = Owned<cairo_t, cairo_destroy>;

constexpr double smallestText = 13;
constexpr double narrowestText = 0.75;  // how far one line may be squeezed once it can shrink no more
constexpr double narrowestLines = 0.6;  // and lines that wrap, which have more letters to share the loss
constexpr double linePitch = 1.28;      // of the text's size
constexpr double largestBitmap = 8192;

Surface surfaceOver(Bitmap& bitmap) {
  return Surface(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(bitmap.pixels.data()),
                                                     CAIRO_FORMAT_ARGB32, bitmap.width, bitmap.height,
                                                     bitmap.width * 4));
}

// Cuts off the empty margin but for one pixel, which gives a turned picture a smooth edge. A plain rectangle
// (a backdrop, a shade) keeps none, so that it can be drawn edge to edge.
Bitmap trimmed(Bitmap whole) {
  const auto row = [&](int y) { return whole.pixels.begin() + static_cast<std::ptrdiff_t>(y) * whole.width; };
  int left = whole.width, right = 0, top = whole.height, bottom = 0;
  bool holes = false;
  for (int y = 0; y < whole.height; ++y) {
    int first = 0, last = whole.width;
    while (first < last && row(y)[first] == 0) ++first;
    while (first < last && row(y)[last - 1] == 0) --last;
    if (first == last) continue;
    holes |= right > 0 && (first != left || last != right);
    left = std::min(left, first), right = std::max(right, last), top = std::min(top, y), bottom = y + 1;
  }
  if (left >= right) return {};
  if (holes) {
    left = std::max(left - 1, 0), right = std::min(right + 1, whole.width);
    top = std::max(top - 1, 0), bottom = std::min(bottom + 1, whole.height);
  }
  Bitmap cut{whole.left + left, whole.top + top, right - left, bottom - top, {}};
  if (left == 0 && right == whole.width) {
    // Whole rows: they move up in place, which spares a large backdrop a copy.
    if (top > 0) std::copy(row(top), row(bottom), whole.pixels.begin());
    whole.pixels.resize(static_cast<std::size_t>(cut.width) * static_cast<std::size_t>(cut.height));
    cut.pixels = std::move(whole.pixels);
    return cut;
  }
  cut.pixels.reserve(static_cast<std::size_t>(cut.width) * static_cast<std::size_t>(cut.height));
  for (int y = top; y < bottom; ++y) cut.pixels.insert(cut.pixels.end(), row(y) + left, row(y) + right);
  return cut;
}

// Calls `draw` with a pen over a bitmap that covers `bounds`, and with the exact rectangle that it covers.
Bitmap drawn(const Rect& bounds, double scale, const auto& draw) {
  if (bounds.empty() || std::max(bounds.width(), bounds.height()) * scale > largestBitmap) return {};
  Bitmap bitmap{static_cast<int>(std::floor(bounds.left * scale)) - 1,
                static_cast<int>(std::floor(bounds.top * scale)) - 1};
  bitmap.width = static_cast<int>(std::ceil(bounds.right * scale)) + 1 - bitmap.left;
  bitmap.height = static_cast<int>(std::ceil(bounds.bottom * scale)) + 1 - bitmap.top;
  bitmap.pixels.resize(static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.height));
  {
    const Surface surface = surfaceOver(bitmap);
    const Pen pen(cairo_create(surface.get()));
    draw(pen.get(), Rect{bitmap.left / scale, bitmap.top / scale, (bitmap.left + bitmap.width) / scale,
                         (bitmap.top + bitmap.height) / scale});
  }
  return trimmed(std::move(bitmap));
}

Owned<RsvgHandle, g_object_unref> parse(const std::string& svg) {
  GError* error = nullptr;
  RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
  if (!handle) {
    const Owned<GError, g_error_free> reason(error);
    throw std::runtime_error(fmt::format("a picture is not valid SVG: {}", reason->message));
  }
  return Owned<RsvgHandle, g_object_unref>(handle);
}

Bitmap drawnWithin(const Picture& picture, const Rect& bounds, double scale) {
  return drawn(bounds, scale, [&](cairo_t* pen, const Rect& view) {
    const RsvgRectangle viewport{0, 0, view.width() * scale, view.height() * scale};
    rsvg_handle_render_document(parse(picture.svg(view)).get(), pen, &viewport, nullptr);
  });
}

// Unhinted, so that a text is laid out the same at every size of window. One for each thread, as are the fonts.
PangoContext* textContext() {
  // NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): one for each thread, made once
  thread_local PangoContext* const context = [] {
    PangoContext* made = pango_font_map_create_context(pango_cairo_font_map_get_default());
    const Owned<cairo_font_options_t, cairo_font_options_destroy> options(cairo_font_options_create());
    cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(made, options.get());
    pango_context_set_round_glyph_positions(made, FALSE);
    return made;
  }();
  return context;
}

Rect toRect(const PangoRectangle& r) {
  return {pango_units_to_double(r.x), pango_units_to_double(r.y), pango_units_to_double(r.x + r.width),
          pango_units_to_double(r.y + r.height)};
}

// A text broken into lines and sized to fit its box.
class FittedText {
public:
  FittedText(const TextBox& box, const std::string& text) : box_(box), layout_(pango_layout_new(textContext())) {
    const Owned<char, g_free> valid(g_utf8_make_valid(text.data(), std::ssize(text)));
    pango_layout_set_text(layout(), valid.get(), -1);
    pango_layout_set_wrap(layout(), PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(layout(), box.anchor.x == 0   ? PANGO_ALIGN_LEFT
                                         : box.anchor.x == 1 ? PANGO_ALIGN_RIGHT
                                                             : PANGO_ALIGN_CENTER);
    if (box.height > 0) pango_layout_set_width(layout(), pango_units_from_double(box.width));

    double size = box.style.size;
    for (setSize(size); !fits() && size > smallestText; setSize(size)) size = std::max(smallestText, size * 0.94);
    if (fits()) return;
    if (box.height == 0) {
      squeeze_ = box.width / lines().width();
      if (squeeze_ >= narrowestText) return;
      squeeze_ = narrowestText;
      widenLines();
    } else {
      // Lines that wrap narrow a step at a time, until they are few enough for the box.
      while (!fits() && squeeze_ > narrowestLines) {
        squeeze_ = std::max(narrowestLines, squeeze_ - 0.02);
        widenLines();
      }
      if (fits()) return;
      pango_layout_set_height(layout(), pango_units_from_double(box.height));
    }
    pango_layout_set_ellipsize(layout(), box.inputLimit > 0 ? PANGO_ELLIPSIZE_START : PANGO_ELLIPSIZE_END);
  }

  PangoLayout* layout() const { return layout_.get(); }
  double squeeze() const { return squeeze_; }

  Rect ink() const {
    PangoRectangle r;
    pango_layout_get_extents(layout(), &r, nullptr);
    return toRect(r);
  }

  Rect lines() const {
    PangoRectangle r;
    pango_layout_get_extents(layout(), nullptr, &r);
    return toRect(r);
  }

  Rect caret() const {
    PangoRectangle r;
    pango_layout_get_cursor_pos(layout(), static_cast<int>(std::string_view(pango_layout_get_text(layout())).size()),
                                &r, nullptr);
    const Rect at = toRect(r);
    return {at.left + 1, at.top + 1, at.left + 3, at.bottom - 1};
  }

private:
  void widenLines() { pango_layout_set_width(layout(), pango_units_from_double(box_.width / squeeze_)); }

  void setSize(double size) {
    const Owned<PangoFontDescription, pango_font_description_free> font(pango_font_description_new());
    pango_font_description_set_family(font.get(), box_.style.font.c_str());
    pango_font_description_set_weight(font.get(), static_cast<PangoWeight>(box_.style.weight));
    pango_font_description_set_absolute_size(font.get(), size * PANGO_SCALE);
    pango_layout_set_font_description(layout(), font.get());
    const Owned<PangoAttrList, pango_attr_list_unref> attributes(pango_attr_list_new());
    pango_attr_list_insert(attributes.get(),
                           pango_attr_line_height_new_absolute(pango_units_from_double(size * linePitch)));
    pango_layout_set_attributes(layout(), attributes.get());
  }

  bool fits() const {
    if (box_.height > 0) return lines().height() <= box_.height;
    return box_.width == 0 || lines().width() <= box_.width;
  }

  const TextBox& box_;
  Owned<PangoLayout, g_object_unref> layout_;
  double squeeze_ = 1;
};

void setColour(cairo_t* pen, Colour colour) { cairo_set_source_rgb(pen, colour.r, colour.g, colour.b); }

// Coverage, a byte a pixel, with a margin all round into which it can grow without checks. Rows are a multiple of
// sixteen pixels long, so that each step below takes whole rows in steps of sixteen, which the compiler vectorises.
struct Mask {
  int width = 0, height = 0, margin = 0;
  std::vector<std::uint8_t> cover;

  std::ptrdiff_t at(int x, int y) const { return static_cast<std::ptrdiff_t>(y + margin) * width + x + margin; }
};

Mask emptyLike(const Mask& mask) {
  return {mask.width, mask.height, mask.margin, std::vector<std::uint8_t>(mask.cover.size())};
}

// Sets each of the `count` pixels of `out`, a multiple of sixteen, from itself and the pixel of `in` in its place.
void eachPixel(std::uint8_t* __restrict out, const std::uint8_t* __restrict in, std::ptrdiff_t count,
               const auto& step) {
  for (std::ptrdiff_t i = 0; i < count; i += 16) {
    for (int j = 0; j < 16; ++j) out[i + j] = step(out[i + j], in[i + j]);
  }
}

// Each pixel of `out` is the most of the pixel of `in` in its place and of those on either side.
void widened(std::uint8_t* __restrict out, const std::uint8_t* __restrict in, std::ptrdiff_t count) {
  for (std::ptrdiff_t i = 0; i < count; i += 16) {
    for (int j = 0; j < 16; ++j) out[i + j] = std::max(std::max(in[i + j - 1], in[i + j]), in[i + j + 1]);
  }
}

// The glyphs' coverage, as `pen` would draw them.
Mask glyphs(cairo_t* pen, PangoLayout* layout, int margin) {
  cairo_surface_t* target = cairo_get_target(pen);
  const int width = cairo_image_surface_get_width(target), height = cairo_image_surface_get_height(target);
  Mask mask{(width + 2 * margin + 15) / 16 * 16, height + 2 * margin, margin, {}};
  mask.cover.resize(static_cast<std::size_t>(mask.width) * static_cast<std::size_t>(mask.height));
  const Surface surface(
      cairo_image_surface_create_for_data(mask.cover.data(), CAIRO_FORMAT_A8, mask.width, mask.height, mask.width));
  cairo_surface_set_device_offset(surface.get(), margin, margin);
  const Pen glyphPen(cairo_create(surface.get()));
  cairo_matrix_t matrix;
  cairo_get_matrix(pen, &matrix);
  cairo_set_matrix(glyphPen.get(), &matrix);
  cairo_move_to(glyphPen.get(), 0, 0);
  pango_cairo_show_layout(glyphPen.get(), layout);
  return mask;
}

// An ellipse of radii `across` and `down` pixels. Where a pixel is partly covered, its edge lies about half a pixel
// less its coverage beyond its centre; a pixel at `reach` from the ellipse's rim is then covered by
// `coverage + reach`, up to whole. In the core, an ellipse `down - 1` high, any touch covers a pixel whole.
struct Nib {
  double stretch, down;
  int coreRows;  // either way from the middle, or -1 where there is no core

  Nib(double across, double down)
      : stretch(across / down), down(down), coreRows(down >= 1 ? static_cast<int>(std::floor(down - 1)) : -1) {}

  // Of the core's row `dy`.
  int halfWidth(int dy) const {
    const double core = down - 1;
    return static_cast<int>(std::floor(stretch * std::sqrt(core * core - 1.0 * dy * dy) + 1e-9));
  }
  bool inCore(int dx, int dy) const { return std::abs(dy) <= coreRows && std::abs(dx) <= halfWidth(dy); }
  // Out of 255.
  double weight(int dx, int dy) const { return std::round(255 * (down - std::hypot(dx / stretch, dy))); }
};

// Applies `step` to each pixel of the picture in `outline` and the pixel of `mask` at (dx, dy) from it.
void eachPixel(Mask& outline, const Mask& mask, int dx, int dy, const auto& step) {
  const std::ptrdiff_t first = outline.at(-outline.margin, 0);
  eachPixel(outline.cover.data() + first, mask.cover.data() + mask.at(dx - mask.margin, dy),
            outline.at(-outline.margin, outline.height - 2 * outline.margin) - first, step);
}

// Each row of the core is the widest span of touched pixels of its half width, which widens a pixel a side at a time.
void growCore(Mask& outline, const Mask& glyphs, const Nib& nib) {
  if (nib.coreRows < 0) return;
  Mask span = emptyLike(glyphs), wider = emptyLike(glyphs);
  eachPixel(span.cover.data(), glyphs.cover.data(), std::ssize(glyphs.cover),
            [](std::uint8_t, std::uint8_t c) -> std::uint8_t { return c == 0 ? 0 : 255; });
  for (int half = 0; half <= nib.halfWidth(0); ++half) {
    if (half > 0) {
      // All but the first and the last row, which are blank and stay so.
      widened(wider.cover.data() + glyphs.width, span.cover.data() + glyphs.width,
              static_cast<std::ptrdiff_t>(glyphs.height - 2) * glyphs.width);
      std::swap(span, wider);
    }
    for (int dy = -nib.coreRows; dy <= nib.coreRows; ++dy) {
      if (nib.halfWidth(dy) != half) continue;
      eachPixel(outline, span, 0, dy, [](std::uint8_t o, std::uint8_t s) { return std::max(o, s); });
    }
  }
}

// The rim, a pixel at a time.
void growRim(Mask& outline, const Mask& glyphs, const Nib& nib) {
  const int reach = static_cast<int>(std::ceil(nib.down + 1));
  for (int dy = -reach; dy <= reach; ++dy) {
    for (int dx = -reach; dx <= reach; ++dx) {
      if (nib.inCore(dx, dy)) continue;
      const double weight = nib.weight(dx, dy);
      if (weight > 0) {
        const auto add = static_cast<std::uint8_t>(weight);
        eachPixel(outline, glyphs, dx, dy, [add](std::uint8_t o, std::uint8_t c) {
          return std::max<std::uint8_t>(o, c == 0 ? 0 : std::min<std::uint8_t>(c, 255 - add) + add);
        });
      } else if (weight > -255) {
        const auto less = static_cast<std::uint8_t>(-weight);
        eachPixel(outline, glyphs, dx, dy, [less](std::uint8_t o, std::uint8_t c) {
          return std::max<std::uint8_t>(o, c > less ? c - less : 0);
        });
      }
    }
  }
}

// The glyphs grown by an ellipse of radii `across` and `down` pixels, as a pen of that shape tracing their edges
// would cover them.
Mask grown(const Mask& glyphs, double across, double down) {
  Mask outline = emptyLike(glyphs);
  const Nib nib(across, down);
  growCore(outline, glyphs, nib);
  growRim(outline, glyphs, nib);
  return outline;
}

// Each of the `count` pixels of `out` is the most of the pixel of `in` in its place and of that `down` pixels above,
// which may be a fraction: glyphs are drawn at whole pixels, so a lip can move by part of one only this way.
void dropped(std::uint8_t* __restrict out, const std::uint8_t* __restrict in, std::ptrdiff_t count, int width,
             double down) {
  const auto rows = static_cast<int>(std::floor(down));
  const auto lower = static_cast<std::uint16_t>(std::lround(256 * (down - rows)));
  const auto upper = static_cast<std::uint16_t>(256 - lower);
  const std::uint8_t* near = in - static_cast<std::ptrdiff_t>(rows) * width;
  const std::uint8_t* far = near - width;
  for (std::ptrdiff_t i = 0; i < count; i += 16) {
    for (int j = 0; j < 16; ++j) {
      const auto lip = static_cast<std::uint8_t>((near[i + j] * upper + far[i + j] * lower + 128) >> 8);
      out[i + j] = std::max(in[i + j], lip);
    }
  }
}

// Fills the text's outline, and its drop below, around where the text will go.
void drawOutline(cairo_t* pen, const FittedText& fitted, const TextStyle& style, double scale) {
  // Coverage puts a slanting or a curving edge a little farther off than it is; a sixteenth of a pixel more makes
  // up for that on the whole.
  const double radius = style.edge * scale + 1.0 / 16;
  const double drop = style.drop * scale;
  const Mask outline = grown(glyphs(pen, fitted.layout(), static_cast<int>(std::ceil(radius + drop)) + 3),
                             radius * fitted.squeeze(), radius);
  Mask lipped = emptyLike(outline);
  const std::ptrdiff_t first = outline.at(-outline.margin, 0);
  dropped(lipped.cover.data() + first, outline.cover.data() + first,
          outline.at(-outline.margin, outline.height - 2 * outline.margin) - first, outline.width, drop);
  const Surface surface(cairo_image_surface_create_for_data(lipped.cover.data(), CAIRO_FORMAT_A8, lipped.width,
                                                            lipped.height, lipped.width));
  cairo_save(pen);
  cairo_identity_matrix(pen);
  setColour(pen, style.outline);
  cairo_mask_surface(pen, surface.get(), -lipped.margin, -lipped.margin);
  cairo_restore(pen);
}

}  // namespace

Rect measure(const Picture& picture) {
  // One unit fills the viewport, since curves are measured only to the nearest pixel; what lies outside still counts.
  constexpr double zoom = 16;
  constexpr RsvgRectangle viewport{0, 0, zoom, zoom};
  // librsvg misplaces the box of whatever has an opacity of its own.
  const std::string svg = picture.svg({0, 0, 1, 1}, "*{opacity:1!important}");
  RsvgRectangle ink{};
  rsvg_handle_get_geometry_for_layer(parse(svg).get(), nullptr, &viewport, &ink, nullptr, nullptr);
  const Rect box{ink.x / zoom, ink.y / zoom, (ink.x + ink.width) / zoom, (ink.y + ink.height) / zoom};
  const bool backdrop = box.width() >= stageWidth && box.height() >= stageHeight;
  if (backdrop || box.left * box.top * box.right * box.bottom != 0) return box;
  // It also counts the origin as a part of every straight line. Where a side may be due to that, the pixels decide.
  return box.clippedTo(drawnWithin(picture, box, 1).extent());
}

Bitmap rasterise(const Picture& picture, double scale) { return drawnWithin(picture, picture.bounds(), scale); }

Bitmap rasterise(const TextBox& box, const std::string& text, Colour colour, bool caret, double scale) {
  const FittedText fitted(box, text);
  const TextStyle& style = box.style;
  const Rect lines = fitted.lines();
  const Point origin{-lines.left - lines.width() * box.anchor.x, -lines.top - lines.height() * box.anchor.y};
  const Rect bar = caret ? fitted.caret() : Rect{};
  const Rect ink = fitted.ink().joinedWith(bar);
  const double margin = style.edge + 1;
  const Rect bounds{origin.x + ink.left - margin, origin.y + ink.top - margin, origin.x + ink.right + margin,
                    origin.y + ink.bottom + margin + style.drop};

  return drawn(Matrix{fitted.squeeze()} * bounds, scale, [&](cairo_t* pen, const Rect& view) {
    cairo_scale(pen, scale, scale);
    cairo_translate(pen, -view.left, -view.top);
    cairo_scale(pen, fitted.squeeze(), 1);
    cairo_translate(pen, origin.x, origin.y);
    if (style.edge > 0) drawOutline(pen, fitted, style, scale);
    setColour(pen, colour);
    cairo_move_to(pen, 0, 0);
    pango_cairo_show_layout(pen, fitted.layout());
    cairo_rectangle(pen, bar.left, bar.top, bar.width(), bar.height());
    cairo_fill(pen);
  });
}

void savePng(Bitmap bitmap, const std::filesystem::path& file) {
  if (cairo_surface_write_to_png(surfaceOver(bitmap).get(), file.c_str()) != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error(fmt::format("cannot write {}", file.string()));
  }
}

}  // namespace solvane
