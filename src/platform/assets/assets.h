// Everything under assets/: read once at the start, and shared by whatever shows it.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/scope.h"
#include "platform/assets/table.h"
#include "platform/clips/definition.h"

namespace solvane {

class ClipLibrary;

// Every function throws an AssetError for a missing or malformed file.
class Assets {
public:
  explicit Assets(const std::filesystem::path& folder);
  Assets(const Assets&) = delete;
  Assets& operator=(const Assets&) = delete;
  ~Assets();

  const std::filesystem::path& folder() const { return folder_; }

  // The clip built with these parameters, and with it all that it places.
  const ClipDef& clip(std::string_view id, const NamedValues& arguments = {});

  // data/<name>.tsv
  const Table& table(std::string_view name) const;

  // A colour of the theme, or "#rrggbb".
  Colour colour(std::string_view name) const;

  // The Ogg file of a tune or an effect, by its library name.
  std::filesystem::path soundFile(std::string_view name) const;

private:
  std::filesystem::path folder_;
  std::unique_ptr<ClipLibrary> library_;
};

}  // namespace solvane
