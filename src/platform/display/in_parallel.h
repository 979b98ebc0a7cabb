// Shares slow work out among the cores. The game has one thread; this is only for turning pictures into pixels.
#pragma once

#include <algorithm>
#include <atomic>
#include <future>
#include <thread>
#include <vector>

namespace solvane {

// Calls `work` on each item, and returns when all are done. Passes on an exception.
void inParallel(auto& items, const auto& work) {
  std::atomic<std::size_t> next = 0;
  const auto share = [&] {
    for (std::size_t i = next++; i < items.size(); i = next++) work(items[i]);
  };
  std::vector<std::future<void>> others;
  while (others.size() + 1 < std::min<std::size_t>(items.size(), std::thread::hardware_concurrency())) {
    others.push_back(std::async(std::launch::async, share));
  }
  share();
  for (auto& other : others) other.get();
}

}  // namespace solvane
