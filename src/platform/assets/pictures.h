// The SVG art: every drawing under assets/art, and the pictures made by painting one in a clip's colours.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/geometry.h"

namespace solvane {

struct Drawing;

// What fills the shapes of one class: a colour, a pattern of art/patterns.svg, or with neither, nothing.
struct Paint {
  std::string name;
  std::optional<Colour> colour;
  std::string pattern;
};

// Safe to read from several threads.
class Picture {
public:
  Picture(const Drawing& drawing, std::vector<Paint> paints, bool fine);

  // A complete SVG document of this picture alone, that shows `view` of it; `css` is added to its style.
  std::string svg(const Rect& view, std::string_view css = "") const;

  // The box around all that it draws; measured when first asked for.
  Rect bounds() const;
  bool measured() const;

private:
  const Drawing& drawing_;
  std::vector<Paint> paints_;
  bool fine_;
};

// Owns every Picture, and hands out the same one for the same drawing and paint, to several threads at once.
class Pictures {
public:
  explicit Pictures(const std::filesystem::path& artFolder);
  Pictures(const Pictures&) = delete;
  Pictures& operator=(const Pictures&) = delete;
  ~Pictures();

  // `source` is "scenery/palm" or "ui/icons#shell". Gives null if a sheet lacks the picture, and throws a Mistake if
  // the file or a pattern is missing.
  const Picture* fromFile(std::string_view source, std::vector<Paint> paints, bool fine);

  // `elements` is SVG without the <svg> around it.
  const Picture* fromText(const std::string& elements, std::vector<Paint> paints);

private:
  struct Catalogue;
  std::unique_ptr<Catalogue> catalogue_;
};

}  // namespace solvane
