// The clip files and all that they refer to: the theme, the tables and the pictures. Lookups throw a Mistake.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/build_crew.h"
#include "platform/assets/element.h"
#include "platform/assets/pictures.h"
#include "platform/assets/table.h"
#include "platform/assets/xml_file.h"
#include "platform/clips/definition.h"

namespace solvane {

// A <clip> as it is written.
struct ClipSource {
  const XmlFile* file = nullptr;
  pugi::xml_node node;

  // Its parameters: the arguments, and the defaults for the rest.
  NamedValues parameters(const NamedValues& arguments) const;
};

class ClipLibrary {
public:
  explicit ClipLibrary(const std::filesystem::path& assetFolder);

  // Builds each clip once for each set of parameters; the outermost build shares the work out among the crew.
  const ClipDef& build(std::string_view id, const NamedValues& arguments);
  BuildCrew& crew() { return crew_; }
  // What tells apart the builds of a clip: its id and its parameters.
  std::string keyOf(std::string_view id, const NamedValues& arguments) const;

  const ClipSource& source(std::string_view id) const;
  const Table& table(std::string_view name) const;
  Colour colour(std::string_view name) const;
  Pictures& pictures() { return pictures_; }

  // The style that the element names, with the element's own attributes over it.
  TextStyle styleOf(Element& element) const;

private:
  template <class T>
  using ByName = std::map<std::string, T, std::less<>>;

  void declare(const XmlFile& file, pugi::xml_node node);

  Pictures pictures_;
  ByName<Table> tables_;
  std::vector<std::unique_ptr<XmlFile>> files_;
  ByName<ClipSource> sources_;
  ByName<Colour> colours_;
  ByName<TextStyle> styles_;
  BuildCrew crew_{
      [this](const std::string& id, const NamedValues& arguments) -> const ClipDef& { return build(id, arguments); }};
};

}  // namespace solvane
