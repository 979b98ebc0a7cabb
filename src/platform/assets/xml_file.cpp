/*
 * Loads a file as UTF-8 into a pugixml tree and reports trouble as an AssetError with a line
 * number. The tree knows only byte offsets, so lineAt reads the file again before a throw and
 * counts the line breaks. toText stands apart and writes a node back as XML.
 */
#include "platform/assets/xml_file.h"

#include <algorithm>
#include <sstream>

#include <fmt/core.h>

#include "platform/assets/asset_error.h"
#include "platform/assets/files.h"

namespace solvane {

XmlFile::XmlFile(std::filesystem::path file, std::string_view rootName) : file_(std::move(file)) {
  const std::string contents = readFile(file_);
  const auto result = document_.load_buffer(contents.data(), contents.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!result) throw AssetError(file_, lineAt(result.offset), fmt::format("malformed XML: {}", result.description()));
  if (root().name() != rootName) fail(root(), fmt::format("the outermost element must be <{}>", rootName));
}

void XmlFile::fail(pugi::xml_node element, std::string_view reason) const {
  throw AssetError(file_, lineAt(element.offset_debug()), reason);
}

int XmlFile::lineAt(std::ptrdiff_t offset) const {
  const std::string contents = readFile(file_);
  const auto end = contents.begin() + std::clamp<std::ptrdiff_t>(offset, 0, std::ssize(contents));
  return 1 + static_cast<int>(std::count(contents.begin(), end, '\n'));
}

std::string toText(pugi::xml_node node) {
  std::ostringstream text;
  node.print(text, "", pugi::format_raw);
  return std::move(text).str();
}

}  // namespace solvane
