// Finding and reading asset files. Each function throws an AssetError for what is not there.
#pragma once

#include <algorithm>
#include <atomic>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace solvane {

// The assets of the running program, whether it is installed or in its build folder. SOLVANE_ASSETS overrides it.
std::filesystem::path findAssetFolder();

// Every file with that extension in or below the folder, in order of path.
std::vector<std::filesystem::path> filesBelow(const std::filesystem::path& folder, std::string_view extension);

std::string readFile(const std::filesystem::path& file);

// Reads each file with `read`, several at once, and gives what it made of them in the order of the files. Passes on
// what it threw for the first file that it failed on.
template <class Read>
auto readAll(const std::vector<std::filesystem::path>& files, const Read& read) {
  std::vector<decltype(read(files.front()))> made(files.size());
  std::vector<std::exception_ptr> failures(files.size());
  std::atomic<std::size_t> next = 0;
  const auto share = [&] {
    for (std::size_t i = next++; i < files.size(); i = next++) {
      try {
        made[i] = read(files[i]);
      } catch (...) {
        failures[i] = std::current_exception();
      }
    }
  };
  constexpr unsigned mostThreads = 4;
  std::vector<std::thread> others;
  while (others.size() + 1 < std::min<std::size_t>({files.size(), std::thread::hardware_concurrency(), mostThreads})) {
    others.emplace_back(share);
  }
  share();
  for (std::thread& other : others) other.join();
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
  return made;
}

}  // namespace solvane
