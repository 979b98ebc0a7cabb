/*
 * Answers lookups of clips, tables and colours from one ClipLibrary and of sounds straight from
 * the disk, turning a Mistake from the library into an AssetError that names a place.
 */
#include "platform/assets/assets.h"

#include <fmt/core.h>

#include "platform/assets/asset_error.h"
#include "platform/assets/clip_library.h"

namespace solvane {
namespace {

// Lays a mistake of the caller's own, which has no line in any file, at the door of `place`.
template <class Lookup>
decltype(auto) blaming(const std::filesystem::path& place, Lookup lookup) try {
  return lookup();
} catch (const Mistake& mistake) {
  // An AssetError that already names its file is no Mistake, so it passes through unchanged.
  throw AssetError(place, 0, mistake.what());
}

}  // namespace

Assets::Assets(const std::filesystem::path& folder)
    : folder_(folder), library_(std::make_unique<ClipLibrary>(folder)) {}

// Defaulted here, where ClipLibrary is complete, as the unique_ptr needs to delete it.
Assets::~Assets() = default;

const ClipDef& Assets::clip(std::string_view id, const NamedValues& arguments) {
  // The lambda gives a pointer because its deduced return type would drop a reference.
  return *blaming(folder_ / "clips", [&] { return &library_->build(id, arguments); });
}

const Table& Assets::table(std::string_view name) const {
  return *blaming(folder_, [&] { return &library_->table(name); });
}

Colour Assets::colour(std::string_view name) const {
  return blaming(folder_ / "clips/theme.xml", [&] { return library_->colour(name); });
}

std::filesystem::path Assets::soundFile(std::string_view name) const {
  auto file = folder_ / fmt::format("sound/ogg/{}.ogg", name);
  if (!std::filesystem::is_regular_file(file)) throw AssetError(file, 0, "the sound is missing");
  return file;
}

}  // namespace solvane
