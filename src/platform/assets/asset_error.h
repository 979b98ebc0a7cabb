// What is wrong with an asset, and where: "FILE:LINE: reason".
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace solvane {

class AssetError : public std::runtime_error {
public:
  // A line of 0 stands for the file as a whole.
  AssetError(const std::filesystem::path& file, int line, std::string_view reason)
      : std::runtime_error(file.string() + (line > 0 ? ":" + std::to_string(line) : "") + ": " + std::string(reason)) {}
};

// A reason whose place is not known yet. The reader of the file catches it and throws an AssetError.
class Mistake : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

}  // namespace solvane
