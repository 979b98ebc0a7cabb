/*
 * Turns SVG sheets and loose SVG text into documents that stand alone. The constructor of Pictures
 * reads each sheet and indexes it by id; fromFile and fromText then find or make a Drawing and,
 * for each set of paints, a Picture of it. A Picture holds just references and paints, and svg()
 * puts the document together when it is asked for. Sheets are not changed after the constructor,
 * so they are looked up without the lock, while the maps of drawings and pictures are touched only
 * under it.
 */
#include "platform/assets/pictures.h"

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>
#include <utility>

#include <fmt/core.h>

#include "platform/assets/asset_error.h"
#include "platform/assets/files.h"
#include "platform/assets/xml_file.h"
#include "platform/display/raster.h"

namespace solvane {
namespace {

constexpr Colour plum{0x3a / 255.0, 0x2a / 255.0, 0x4d / 255.0};
constexpr Colour white{1, 1, 1};

struct Shade {
  std::string_view suffix;
  Colour towards;
  double amount;
};
// A paint named "sail" styles the classes sail, sail-light, sail-shade and sail-dark, and each has
// a twin ending in -line for strokes.
constexpr Shade shades[] = {{"", plum, 0}, {"-light", white, 0.35}, {"-shade", plum, 0.22}, {"-dark", plum, 0.5}};

// Channels must lie in 0 to 1, as only the low eight bits are written: 0.5 is rounded to 128 and
// gives "80", but anything that rounds to 256 would give "00".
void appendHex(std::string& text, Colour c) {
  constexpr std::string_view digits = "0123456789abcdef";
  text += '#';
  for (const double channel : {c.r, c.g, c.b}) {
    const auto value = static_cast<std::size_t>(std::lround(channel * 255));
    text += digits[value >> 4 & 0xf];
    text += digits[value & 0xf];
  }
}

std::string hex(Colour c) {
  std::string text;
  appendHex(text, c);
  return text;
}

std::string styleFor(const Paint& paint) {
  std::string css;
  for (const Shade& shade : shades) {
    // A colour wins over a pattern, and with neither the class is not filled. Only a colour is
    // mixed, so a pattern looks the same in all the shades.
    std::string value = paint.pattern.empty() ? "none" : fmt::format("url(#{})", paint.pattern);
    if (paint.colour) value = hex(paint.colour->mixedWith(shade.towards, shade.amount));
    css += fmt::format(".{0}{1}{{fill:{2};stop-color:{2}}}.{0}{1}-line{{stroke:{2}}}", paint.name, shade.suffix, value);
  }
  return css;
}

// One SVG file, with its elements indexed by id.
struct Sheet {
  explicit Sheet(const std::filesystem::path& path) : file(path, "svg") { index(file.root()); }

  // Goes through the whole tree, depth first. The keys of byId are views into the parsed document,
  // so they last only as long as `file` does.
  void index(pugi::xml_node parent) {
    for (pugi::xml_node node : parent.children()) {
      if (node.name() == std::string_view("style")) css += node.text().get();
      if (const auto id = node.attribute("id"); id && !byId.emplace(id.value(), node).second) {
        file.fail(node, fmt::format("the id \"{}\" is used twice", id.value()));
      }
      index(node);
    }
  }

  // Adds to `defs` every element of the file that `text` refers to, directly or not.
  void gatherReferences(std::string_view text, std::set<std::string_view>& seen, std::string& defs) const {
    for (std::size_t hash = text.find('#'); hash != std::string_view::npos; hash = text.find('#', hash + 1)) {
      const std::string_view before = text.substr(0, hash);
      // Only url(# and href="# are references; this passes over a colour such as #ffffff.
      if (!before.ends_with("url(") && !before.ends_with("href=\"")) continue;
      // The id ends at the next bracket or quote: in "url(#sand)" the hash is at 4 and the bracket
      // at 9, which leaves the four letters of "sand".
      const auto found = byId.find(text.substr(hash + 1, text.find_first_of(")\"", hash) - hash - 1));
      // An id is noted before its element is searched, so elements that refer to each other do not
      // recurse for ever, and none is added twice. The set holds the key of byId and not a view of
      // `text`, which may be a temporary string.
      if (found == byId.end() || !seen.insert(found->first).second) continue;
      const std::string element = toText(found->second);
      defs += element;
      gatherReferences(element, seen, defs);
    }
  }

  XmlFile file;
  std::string css;
  std::unordered_map<std::string_view, pugi::xml_node> byId;
};

// The element's contents in a <g> with its attributes, less those that only lay it out in its file.
std::string asGroup(pugi::xml_node element, std::string_view contents) {
  static const std::set<std::string_view> layout{"id", "transform", "viewBox", "width", "height", "version"};
  std::string text = "<g";
  for (pugi::xml_attribute attribute : element.attributes()) {
    if (!layout.contains(attribute.name())) text += fmt::format(" {}=\"{}\"", attribute.name(), attribute.value());
  }
  return fmt::format("{}>{}</g>", text, contents);
}

}  // namespace

// Either an element of a sheet or a piece of text.
struct Drawing {
  const Sheet* sheet = nullptr;
  pugi::xml_node element;
  std::string_view text;
  const Sheet* patterns = nullptr;
  mutable Rect bounds;  // with the fine detail, so that it serves every picture of the drawing
  // The once_flag cannot be asked whether it has run, which is why `measured` exists beside it.
  mutable std::once_flag measuring;
  mutable std::atomic<bool> measured = false;

  std::string body() const {
    if (!sheet) {
      return fmt::format(R"(<g stroke="{}" stroke-width="2.6" stroke-linejoin="round" stroke-linecap="round">{}</g>)",
                         hex(plum), text);
    }
    std::string contents;
    for (pugi::xml_node child : element.children()) {
      // A style child is left out because index() has already put its text in the sheet's css,
      // which svg() writes at the head of the document.
      if (child.name() != std::string_view("style")) contents += toText(child);
    }
    return asGroup(element, contents);
  }
};

Picture::Picture(const Drawing& drawing, std::vector<Paint> paints, bool fine)
    : drawing_(drawing), paints_(std::move(paints)), fine_(fine) {}

std::string Picture::svg(const Rect& view, std::string_view extraCss) const {
  std::string body = drawing_.body(), css, defs;
  std::set<std::string_view> seen;
  if (const Sheet* sheet = drawing_.sheet) {
    css = sheet->css;
    // A whole sheet brings its own definitions, but a single element has to have those it refers
    // to gathered. The css is searched too, since a rule can name a gradient. The group made from
    // the root lets the element inherit the root's attributes, such as a stroke.
    if (drawing_.element != sheet->file.root()) {
      sheet->gatherReferences(body + css, seen, defs);
      body = asGroup(sheet->file.root(), fmt::format("<defs>{}</defs>{}", std::exchange(defs, ""), body));
    }
  }
  for (const Paint& paint : paints_) {
    css += styleFor(paint);
    if (paint.pattern.empty()) continue;
    std::string pattern;
    // For a picture from the catalogue `patterns` is not null here, because keyOf() has thrown for
    // any pattern that the sheet lacks. Two paints with the same pattern define it once, thanks to
    // `seen`.
    drawing_.patterns->gatherReferences(fmt::format("url(#{})", paint.pattern), seen, pattern);
    defs += asGroup(drawing_.patterns->file.root(), pattern);
  }
  if (!fine_) css += ".fine{display:none}";
  // This comes last so that it wins over earlier rules of equal weight.
  css += extraCss;
  return fmt::format(
      R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="{} {} {} {}">)"
      "<style>{}</style><defs>{}</defs>{}</svg>",
      view.left, view.top, view.width(), view.height(), css, defs, body);
}

Rect Picture::bounds() const {
  if (measured()) return drawing_.bounds;
  // One thread measures while others that ask wait for it. If measuring throws, the flag stays
  // unused and the next call tries again. `measured` must be set after the box is written, because
  // the shortcut above reads the box as soon as it sees true.
  std::call_once(drawing_.measuring, [this] {
    drawing_.bounds = measure(Picture(drawing_, {}, true));
    drawing_.measured = true;
  });
  return drawing_.bounds;
}

bool Picture::measured() const { return drawing_.measured; }

struct Pictures::Catalogue {
  // What tells apart the pictures of one drawing.
  std::string keyOf(const std::vector<Paint>& paints, bool fine) const {
    // A fine picture with "sail" in white has the key "fine sail:#ffffff ". The order of the
    // paints counts: the same paints in another order make another picture.
    std::string key = fine ? "fine " : "";
    for (const Paint& paint : paints) {
      if (!paint.pattern.empty() && !(patterns && patterns->byId.contains(paint.pattern))) {
        throw Mistake(fmt::format("art/patterns.svg has no pattern \"{}\"", paint.pattern));
      }
      (key += paint.name) += ':';
      if (paint.colour) {
        appendHex(key, *paint.colour);
      } else {
        key += paint.pattern;
      }
      key += ' ';
    }
    return key;
  }

  // NOLINTNEXTLINE(performance-unnecessary-value-param): moved into a new picture
  const Picture* painted(Drawing& drawing, std::string key, std::vector<Paint> paints, bool fine) {
    drawing.patterns = patterns;
    // The caller must hold `changing`. A picture that exists is returned as it is, and the paints
    // are moved from only when a new one is made.
    return &pictures.try_emplace({&drawing, std::move(key)}, drawing, std::move(paints), fine).first->second;
  }

  std::mutex changing;  // clips are built on several threads at once
  std::map<std::string, std::unique_ptr<Sheet>, std::less<>> sheets;
  const Sheet* patterns = nullptr;
  // Pictures refer to these drawings, and the map below is keyed by their addresses. Growing the
  // map does not move its elements, but erasing one would leave its pictures dangling.
  std::unordered_map<std::string, Drawing> drawings;  // by source, or by their own text
  std::map<std::pair<const Drawing*, std::string>, Picture> pictures;
};

Pictures::Pictures(const std::filesystem::path& artFolder) : catalogue_(std::make_unique<Catalogue>()) {
  auto& sheets = catalogue_->sheets;
  const auto files = filesBelow(artFolder, ".svg");
  auto read = readAll(files, [](const std::filesystem::path& file) { return std::make_unique<Sheet>(file); });
  for (std::size_t i = 0; i < files.size(); ++i) {
    // The file art/ui/icons.svg gets the key "ui/icons". readAll keeps the order of the files, so
    // read[i] belongs to files[i].
    sheets.try_emplace(files[i].lexically_relative(artFolder).replace_extension().string(), std::move(read[i]));
  }
  if (const auto found = sheets.find("patterns"); found != sheets.end()) catalogue_->patterns = found->second.get();
}

Pictures::~Pictures() = default;

const Picture* Pictures::fromFile(std::string_view source, std::vector<Paint> paints, bool fine) {
  const std::size_t hash = source.find('#');
  // Without a hash, substr takes the whole source. "ui/icons#shell" is cut at 8 into the sheet
  // "ui/icons" and the id "shell".
  const auto file = catalogue_->sheets.find(source.substr(0, hash));
  if (file == catalogue_->sheets.end()) throw Mistake(fmt::format("art/{}.svg is missing", source.substr(0, hash)));
  const Sheet& sheet = *file->second;

  pugi::xml_node element = sheet.file.root();
  if (hash != std::string_view::npos) {
    const auto found = sheet.byId.find(source.substr(hash + 1));
    // Leaves before the catalogue is touched, so a missing picture adds no empty drawing.
    if (found == sheet.byId.end()) return nullptr;
    element = found->second;
  }
  std::string key = catalogue_->keyOf(paints, fine);
  const std::scoped_lock lock(catalogue_->changing);
  Drawing& drawing = catalogue_->drawings[std::string(source)];
  drawing.sheet = &sheet;
  drawing.element = element;
  return catalogue_->painted(drawing, std::move(key), std::move(paints), fine);
}

const Picture* Pictures::fromText(const std::string& elements, std::vector<Paint> paints) {
  std::string key = catalogue_->keyOf(paints, true);
  const std::scoped_lock lock(catalogue_->changing);
  auto& [text, drawing] = *catalogue_->drawings.try_emplace(elements).first;
  // The view is of the map's own key, not of `elements`, which may be gone once the caller has its
  // picture.
  drawing.text = text;
  return catalogue_->painted(drawing, std::move(key), std::move(paints), true);
}

}  // namespace solvane
