// A parsed XML file that can say on which line an element stands.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <pugixml.hpp>

namespace solvane {

class XmlFile {
public:
  // Throws an AssetError unless the file is well formed and its outermost element is called `rootName`.
  XmlFile(std::filesystem::path file, std::string_view rootName);

  pugi::xml_node root() const { return document_.document_element(); }

  [[noreturn]] void fail(pugi::xml_node element, std::string_view reason) const;

private:
  int lineAt(std::ptrdiff_t offset) const;

  std::filesystem::path file_;
  pugi::xml_document document_;
};

std::string toText(pugi::xml_node node);

}  // namespace solvane
