// Finding and reading asset files. Each function throws an AssetError for what is not there.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace solvane {

// The assets of the running program, whether it is installed or in its build folder. SOLVANE_ASSETS overrides it.
std::filesystem::path findAssetFolder();

// Every file with that extension in or below the folder, in order of path.
std::vector<std::filesystem::path> filesBelow(const std::filesystem::path& folder, std::string_view extension);

std::string readFile(const std::filesystem::path& file);

}  // namespace solvane
