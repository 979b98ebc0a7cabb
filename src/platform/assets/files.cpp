/*
 * Finds the asset folder, lists the files in it and reads one whole; what cannot be found is
 * thrown as an AssetError that names its path.
 */
#include "platform/assets/files.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/assets/asset_error.h"

namespace solvane {

namespace fs = std::filesystem;

fs::path findAssetFolder() {
  if (const char* chosen = std::getenv("SOLVANE_ASSETS")) return fs::absolute(chosen);
  // The search starts from the executable, not the working directory: /opt/bin/game looks in
  // /opt/bin/assets, then in /opt/share/solvane/assets.
  const fs::path programs = fs::read_symlink("/proc/self/exe").parent_path();
  for (const fs::path& folder : {programs / "assets", programs.parent_path() / "share/solvane/assets"}) {
    if (fs::is_directory(folder)) return fs::canonical(folder);
  }
  throw AssetError(programs / "assets", 0, "the game's assets are missing");
}

std::vector<fs::path> filesBelow(const fs::path& folder, std::string_view extension) {
  if (!fs::is_directory(folder)) throw AssetError(folder, 0, "the folder is missing");
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.path().extension() == extension) files.push_back(entry.path());
  }
  // The directory iterator promises no order, so without this the list could differ between
  // machines.
  std::ranges::sort(files);
  return files;
}

std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw AssetError(file, 0, "the file is missing or cannot be read");
  std::ostringstream contents;
  contents << in.rdbuf();
  return std::move(contents).str();
}

}  // namespace solvane
