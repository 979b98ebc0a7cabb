/*
 * Loads the tables and clip files, indexes what the files declare by name, and hands out finished
 * clips. Clips are merely registered at loading and built on demand, while colours and styles are
 * worked out at once. A build merges the arguments with the declared defaults, forms a key from
 * the result, and lets the crew build under that key. Lookups that find nothing throw a Mistake,
 * which during loading is pinned to the declaring element.
 */
#include "platform/assets/clip_library.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include <fmt/core.h>

#include "platform/assets/asset_error.h"
#include "platform/assets/clip_builder.h"
#include "platform/assets/files.h"

namespace solvane {
namespace {

template <class Map>
const auto& lookUp(const Map& map, std::string_view kind, std::string_view name) {
  const auto found = map.find(name);
  if (found == map.end()) throw Mistake(fmt::format("there is no {} \"{}\"", kind, name));
  return found->second;
}

}  // namespace

// The result keeps the order of declaration, whatever the order of the arguments. The keys of
// builds depend on that, since they hold values without names. With defaults a=1 and b=2, the
// argument b=5 gives a=1, b=5.
NamedValues ClipSource::parameters(const NamedValues& arguments) const {
  NamedValues values;
  for (pugi::xml_node param : node.children("param")) {
    for (pugi::xml_attribute attribute : param.attributes()) values.emplace_back(attribute.name(), attribute.value());
  }
  for (const auto& [name, value] : arguments) {
    const auto found = std::ranges::find(values, name, &NamedValues::value_type::first);
    if (found == values.end()) {
      throw Mistake(fmt::format(R"(the clip "{}" has no parameter "{}")", node.attribute("id").value(), name));
    }
    found->second = value;
  }
  return values;
}

ClipLibrary::ClipLibrary(const std::filesystem::path& assetFolder) : pictures_(assetFolder / "art") {
  for (const auto& path : filesBelow(assetFolder / "data", ".tsv")) tables_.try_emplace(path.stem().string(), path);
  // The files sit behind pointers because each ClipSource keeps the address of its file.
  files_ = readAll(filesBelow(assetFolder / "clips", ".xml"),
                   [](const std::filesystem::path& path) { return std::make_unique<XmlFile>(path, "clips"); });
  // Colours and styles can refer only to those declared earlier, in the same file or in one that
  // comes before it.
  for (const auto& read : files_) {
    const XmlFile& file = *read;
    for (pugi::xml_node node : file.root().children()) {
      try {
        declare(file, node);
      } catch (const Mistake& mistake) {
        file.fail(node, mistake.what());
      }
    }
  }
}

void ClipLibrary::declare(const XmlFile& file, pugi::xml_node node) {
  const Scope nothing;
  Element element(node, nothing);
  const std::string id = element.required("id");
  bool isNew = false;
  if (element.tag() == "clip") {
    // Nothing but the id is looked at here; mistakes inside a clip come to light when it is built.
    isNew = sources_.emplace(id, ClipSource{&file, node}).second;
  } else if (element.tag() == "colour") {
    isNew = colours_.emplace(id, colour(element.required("value"))).second;
  } else if (element.tag() == "style") {
    isNew = styles_.emplace(id, styleOf(element)).second;
    element.finish();
  } else {
    throw Mistake("only <clip>, <colour> and <style> may stand in <clips>");
  }
  // Ids are unique within a kind: a clip and a colour may share one.
  if (!isNew) throw Mistake(fmt::format("there is already a {} \"{}\"", element.tag(), id));
}

std::string ClipLibrary::keyOf(std::string_view id, const NamedValues& arguments) const {
  std::string key(id);
  // The line breaks keep values apart, so that "1", "23" and "12", "3" give different keys. Must
  // form the same key as build does, or a clip handed to the crew would not be recognised as the
  // one asked for there.
  for (const auto& parameter : source(id).parameters(arguments)) (key += '\n') += parameter.second;
  return key;
}

const ClipDef& ClipLibrary::build(std::string_view id, const NamedValues& arguments) {
  const ClipSource& written = source(id);
  NamedValues parameters = written.parameters(arguments);
  std::string key(id);
  for (const auto& parameter : parameters) (key += '\n') += parameter.second;

  // Only the game's thread is ever outside a shift.
  std::optional<BuildCrew::Shift> shift;
  if (!crew_.onShift()) shift.emplace(crew_);
  // The parameters are moved away only inside the callback, after the key has been made from them.
  return crew_.once(key, id, [&] { return buildClip(*this, written, Scope(std::move(parameters))); });
}

const ClipSource& ClipLibrary::source(std::string_view id) const { return lookUp(sources_, "clip", id); }

const Table& ClipLibrary::table(std::string_view name) const {
  const auto found = tables_.find(name);
  if (found == tables_.end()) throw Mistake(fmt::format("data/{}.tsv is missing", name));
  return found->second;
}

Colour ClipLibrary::colour(std::string_view name) const {
  if (!name.starts_with('#')) return lookUp(colours_, "colour", name);
  unsigned rgb = 0;
  const char* last = name.data() + name.size();
  // Parsing must reach the very end, or "#12g456" would pass as 12.
  if (name.size() != 7 || std::from_chars(name.data() + 1, last, rgb, 16).ptr != last) {
    throw Mistake(fmt::format("\"{}\" is not a colour of the form #rrggbb", name));
  }
  // Scales each byte to the range 0 to 1: "#ff8000" gives 1, about 0.502 and 0.
  return {(rgb >> 16) / 255.0, (rgb >> 8 & 0xff) / 255.0, (rgb & 0xff) / 255.0};
}

TextStyle ClipLibrary::styleOf(Element& element) const {
  const auto base = element.optional("style");
  // Works on a copy, so the named style itself stays as declared. Attributes that are absent leave
  // the value of the base.
  TextStyle style = base ? lookUp(styles_, "style", *base) : TextStyle{};
  style.font = element.optional("font").value_or(style.font);
  style.size = element.number("size", style.size);
  style.weight = element.number("weight", style.weight);
  style.edge = element.number("edge", style.edge);
  style.drop = element.number("drop", style.drop);
  if (const auto name = element.optional("colour")) style.colour = colour(*name);
  if (const auto name = element.optional("outline")) style.outline = colour(*name);
  return style;
}

}  // namespace solvane
