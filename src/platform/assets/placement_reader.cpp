/*
 * Fills a Placement from one element of a clip file. readAppearance takes the attributes that all
 * placements share, readKeys the <key> children, and readContent what the tag itself puts there.
 * readAppearance has to come before both: the first key builds on the pose it sets, and a <place>
 * hands every attribute not yet asked for to its clip as an argument. Bad values are thrown as a
 * Mistake, which readKeys reports against the key at fault.
 */
#include "platform/assets/placement_reader.h"

#include <memory>

#include <fmt/core.h>

#include "platform/assets/asset_error.h"
#include "platform/strings.h"

namespace solvane {
namespace {

// Null if the attribute is absent or empty. "every:40 phase:10 y:3" gives a period of 40, a phase
// of 10 and an amount of 3 in y; a name other than `every` and `phase` must be one that
// setProperty knows.
std::unique_ptr<const Motion> readMotion(Element& element, const char* attribute) {
  const std::string text = element.text(attribute);
  if (text.empty()) return nullptr;
  Motion motion;
  for (const auto& [name, value] : toPairs(text, ':')) {
    if (name == "every") {
      motion.period = toNumber(value);
    } else if (name == "phase") {
      motion.phase = toNumber(value);
    } else {
      setProperty(motion.amount, name, toNumber(value));
    }
  }
  // A period must be positive, so zero is refused here as well as a negative number.
  if (motion.period <= 0) throw Mistake(fmt::format("a {} needs every:FRAMES", attribute));
  return std::make_unique<const Motion>(motion);
}

// "pop 5" gives Flourish::pop with 5, and "pop" alone gives it with 0. Empty text gives a default
// Entrance.
Entrance readEntrance(std::string_view text) {
  static const std::map<std::string_view, Flourish> flourishes{
      {"pop", Flourish::pop}, {"fade", Flourish::fade}, {"rise", Flourish::rise}, {"drop", Flourish::drop}};
  const auto parts = words(text);
  if (parts.empty()) return {};
  if (!flourishes.contains(parts[0])) throw Mistake(fmt::format("nothing can enter by \"{}\"", parts[0]));
  return {flourishes.at(parts[0]), parts.size() > 1 ? toNumber(parts[1]) : 0};
}

std::vector<Paint> readPaints(const ClipLibrary& library, Element& element) {
  std::vector<Paint> paints;
  for (auto& [name, value] : toPairs(element.text("paint"), ':')) {
    Paint& paint = paints.emplace_back(Paint{.name = std::move(name)});
    // The paint is already in the list, with neither colour nor pattern, so its class is still
    // styled, with a fill of none. Leaving it out would let the sheet's own colour show.
    if (value == "none" || value == "@-") continue;
    if (value.starts_with('@')) {
      paint.pattern = value.substr(1);
    } else {
      paint.colour = library.colour(value);
    }
  }
  return paints;
}

// The element's own words, with runs of white space folded and "\n" made a line break.
std::string readCaption(const Element& element) {
  const std::string written = element.scope().expand(element.node().text().get());
  std::string caption;
  for (std::string_view word : words(written)) (caption += caption.empty() ? "" : " ") += word;
  for (std::size_t at = caption.find("\\n"); at != std::string::npos; at = caption.find("\\n", at)) {
    // Takes one space after the mark along with it, or the new line would begin with a space:
    // "One\n two" becomes "One" and "two" on two lines. The text holds a backslash and an n here,
    // not a real line break.
    caption.replace(at, caption.compare(at, 3, "\\n ") == 0 ? 3 : 2, "\n");
  }
  return caption;
}

// A caption with slots or alternatives is kept as forms, to be filled by the game; until then the text is empty, or
// what `initial` gives.
std::vector<std::string> readForms(std::string& caption) {
  // "{} shell | {} shells" becomes the forms "{} shell" and "{} shells". With neither a slot nor a
  // bar there are no forms, and the caption stays as it is.
  if (caption.find("{}") == std::string::npos && caption.find('|') == std::string::npos) return {};
  std::vector<std::string> forms;
  for (std::string_view form : split(caption, '|')) {
    while (form.starts_with(' ')) form.remove_prefix(1);
    while (form.ends_with(' ')) form.remove_suffix(1);
    forms.emplace_back(form);
  }
  // Cleared only now, because the loop reads views into it.
  caption.clear();
  return forms;
}

TextBox readText(const ClipLibrary& library, Element& element) {
  static const std::map<std::string, double> anchors{{"left", 0},     {"top", 0},   {"centre", 0.5},
                                                     {"middle", 0.5}, {"right", 1}, {"bottom", 1}};
  const auto anchor = [&](const char* attribute) {
    const std::string name = element.optional(attribute).value_or("centre");
    if (!anchors.contains(name)) throw Mistake(fmt::format("text cannot be aligned \"{}\"", name));
    return anchors.at(name);
  };
  std::string caption = readCaption(element);
  std::vector<std::string> forms = readForms(caption);
  // `initial` is asked for only when there are forms. On a plain caption it stays not understood,
  // for finish() to object to.
  if (!forms.empty()) caption = element.text("initial");
  // A negative `input` is raised to 0 before the cast, as converting a negative double to an
  // unsigned type is undefined.
  return {.style = library.styleOf(element),
          .caption = std::move(caption),
          .forms = std::move(forms),
          .width = element.number("w", 0),
          .height = element.number("h", 0),
          .anchor = {anchor("align"), anchor("valign")},
          .inputLimit = static_cast<std::size_t>(std::max(0.0, element.number("input", 0))),
          .masked = element.flag("mask")};
}

std::string readShape(const Element& element) {
  std::string svg;
  for (pugi::xml_node child : element.node().children()) {
    // Keys are for readKeys and are not SVG to draw. Braces are replaced after the children are
    // joined as text, so they work at any depth and in attributes too.
    if (child.name() != std::string_view("key")) svg += toText(child);
  }
  return element.scope().expand(svg);
}

}  // namespace

// readContent lets a tag it does not know pass and returns true, so a new tag that has content
// needs a branch there as well.
bool isPlacement(std::string_view tag) {
  return tag == "place" || tag == "art" || tag == "shape" || tag == "text" || tag == "area" || tag == "group" ||
         tag == "include";
}

void readAppearance(const ClipLibrary& library, Element& element, Placement& placed) {
  const std::string names = element.text("name");
  for (std::string_view name : words(names)) placed.names.emplace_back(name);
  placed.pose = element.pose({});
  placed.hidden = element.flag("hidden");
  placed.foreseen = element.flag("foreseen");
  placed.keep = element.flag("keep");
  placed.entrance = readEntrance(element.text("enter"));
  placed.wave = readMotion(element, "wave");
  placed.drift = readMotion(element, "drift");

  if (const auto blend = element.optional("blend")) {
    if (*blend != "add") throw Mistake("the only blend is \"add\"");
    placed.additive = true;
  }
  if (const std::string text = element.text("tint"); !text.empty()) {
    const auto parts = words(text);
    if (parts.size() != 2) throw Mistake("a tint is a colour and an amount");
    placed.tint = {library.colour(parts[0]), toNumber(parts[1])};
  }
  if (const std::string text = element.text("crop"); !text.empty()) {
    const auto parts = words(text);
    if (parts.size() != 4) throw Mistake("a crop is x, y, width and height");
    const double x = toNumber(parts[0]), y = toNumber(parts[1]);
    // The file gives a size but Rect takes edges: "10 20 30 40" becomes 10, 20, 40, 60.
    placed.crop = std::make_unique<const Rect>(Rect{x, y, x + toNumber(parts[2]), y + toNumber(parts[3])});
  }
}

void readKeys(const Element& element, const XmlFile& file, Placement& placed) {
  for (pugi::xml_node node : element.node().children("key")) {
    try {
      Element key(node, element.scope());
      // A key that does not apply is dropped before its frame is read, so it has no part in the
      // check of the order.
      if (!key.applies()) continue;
      const int frame = toFrame(key.required("at"));
      // Equal frames are refused too, so frames strictly increase.
      if (!placed.keys.empty() && frame <= placed.keys.back().frame) throw Mistake("keys must be in order of frame");
      // Each key starts from the pose of the one before it, and the first from the placement's
      // own. With the placement at x 5, a first key that gives only y 8 stands at 5, 8, and the
      // second goes on from there.
      placed.keys.push_back({frame, key.ease(), key.pose(placed.keys.empty() ? placed.pose : placed.keys.back().pose)});
      key.finish();
    } catch (const Mistake& mistake) {
      file.fail(node, mistake.what());
    }
  }
}

// A group or an include matches no branch: its content is left as it was and the result is true.
bool readContent(ClipLibrary& library, Element& element, Placement& placed) {
  const std::string_view tag = element.tag();
  if (tag == "place") {
    const PlaceRequest request = readPlaceRequest(element);
    placeClip(library.build(request.id, request.arguments), request.start, placed);
  } else if (tag == "art") {
    const std::string source = element.required("src");
    // Read before the picture is looked up, so that the attribute counts as understood even when
    // the picture exists.
    const bool mayLack = element.flag("optional");
    const Picture* picture = library.pictures().fromFile(source, readPaints(library, element), element.flag("fine"));
    if (!picture && !mayLack) throw Mistake(fmt::format("there is no picture \"{}\"", source));
    placed.content = picture;
    return picture != nullptr;
  } else if (tag == "shape") {
    placed.content = library.pictures().fromText(readShape(element), readPaints(library, element));
  } else if (tag == "text") {
    placed.content = std::make_unique<const TextBox>(readText(library, element));
  } else if (tag == "area") {
    placed.content = Rect::centred(toNumber(element.required("w")), toNumber(element.required("h")));
  }
  return true;
}

PlaceRequest readPlaceRequest(Element& element) {
  // `use` and `frame` must be asked for before rest(), which would otherwise hand them to the clip
  // as arguments.
  PlaceRequest request{.id = element.required("use"), .start = element.text("frame")};
  request.arguments = element.rest();
  return request;
}

void placeClip(const ClipDef& clip, std::string_view start, Placement& placed) {
  // Only the address is kept, so the clip must outlive the placement.
  placed.content = &clip;
  // Adds to `through` and does not replace it, so a value set earlier survives.
  placed.through |= clip.through;
  if (!start.empty()) placed.startFrame = frameNamed(clip, start);
}

int frameNamed(const ClipDef& clip, std::string_view name) {
  const int frame = clip.frameNamed(name);
  // The clip answers 0 when it has no such frame, so 0 must not get through as a frame.
  if (frame == 0) throw Mistake(fmt::format(R"(the clip "{}" has no frame "{}")", clip.id, name));
  return frame;
}

}  // namespace solvane
