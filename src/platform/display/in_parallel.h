// Shares slow work out among the cores. The game has one thread; this is only for turning pictures into pixels.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace solvane {

// One thread that lives as long as the process, for work that must always be done on the same thread.
class Helper {
public:
  Helper() : thread_([this] { serve(); }) {}
  Helper(const Helper&) = delete;
  Helper& operator=(const Helper&) = delete;
  ~Helper() {
    {
      const std::scoped_lock lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }

  // Ready, or holding what it threw, once `work` has been done.
  std::future<void> post(std::function<void()> work) {
    std::packaged_task<void()> task(std::move(work));
    std::future<void> done = task.get_future();
    {
      const std::scoped_lock lock(mutex_);
      tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
    return done;
  }

  bool isCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }

private:
  void serve() {
    for (;;) {
      std::packaged_task<void()> task;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
        if (tasks_.empty()) return;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::packaged_task<void()>> tasks_;
  bool stopping_ = false;
  std::thread thread_;
};

// Calls `work` on each item, and returns when all are done. Passes on an exception. The threads are kept from call to
// call: a thread new to the picture libraries spends a millisecond or more setting up its share of their state, which
// is more than most pictures take to draw. Beyond eight threads, rasterising goes slower, not faster: they wait on each
// other for memory and for the libraries' shared state.
void inParallel(auto& items, const auto& work) {
  constexpr std::size_t mostThreads = 8;
  // NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): one crew for the process, kept until it ends
  static auto* const crew = new std::vector<Helper>(mostThreads - 1);
  std::atomic<std::size_t> next = 0;
  const auto share = [&] {
    for (std::size_t i = next++; i < items.size(); i = next++) work(items[i]);
  };
  std::vector<std::future<void>> others;
  const std::size_t threads = std::min({items.size(), std::size_t{std::thread::hardware_concurrency()}, mostThreads});
  while (others.size() + 1 < threads) others.push_back((*crew)[others.size()].post(share));
  share();
  for (auto& other : others) other.get();
}

// Work handed out to helpers, waited for however the one who handed it out ends, as the helpers work on what it
// holds.
class Shares {
public:
  explicit Shares(std::vector<std::future<void>> shares) : shares_(std::move(shares)) {}
  Shares(const Shares&) = delete;
  Shares(Shares&&) = delete;
  Shares& operator=(const Shares&) = delete;
  Shares& operator=(Shares&&) = delete;
  ~Shares() {
    for (const std::future<void>& share : shares_) {
      if (share.valid()) share.wait();
    }
  }

  // Waits for all, and passes on what any of them threw.
  void get() {
    for (std::future<void>& share : shares_) share.get();
  }

private:
  std::vector<std::future<void>> shares_;
};

// Starts `work` on each item on the helpers, as many at once as there are helpers. The items and the work must outlast
// what it gives.
Shares shareAmong(std::vector<Helper>& helpers, auto& items, const auto& work) {
  const auto next = std::make_shared<std::atomic<std::size_t>>(0);
  const auto share = [next, &items, &work] {
    for (std::size_t i = (*next)++; i < items.size(); i = (*next)++) work(items[i]);
  };
  std::vector<std::future<void>> shares;
  for (std::size_t helper = 0; helper < std::min(items.size(), helpers.size()); ++helper) {
    shares.push_back(helpers[helper].post(share));
  }
  return Shares(std::move(shares));
}

}  // namespace solvane
