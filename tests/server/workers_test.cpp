/*
 * One worker is held busy while jobs queue up, to show the limits on waiting jobs and the turns
 * between clients.
 */
#include "server/workers.h"

#include <future>

#include <gtest/gtest.h>

namespace solvane::server {
namespace {

TEST(Workers, ClientsTakeTurnsAndNoneWaitsWithoutBound) {
  std::promise<void> release;
  std::promise<void> started;
  std::mutex lock;
  std::vector<std::string> ran;
  {
    Workers workers(1, 5, 3);
    ASSERT_TRUE(workers.add("a", [&] {
      started.set_value();
      release.get_future().wait();
    }));
    // The first job must have left the queue by now, or it would count among the three that "a"
    // may have waiting.
    started.get_future().wait();
    const auto job = [&](const std::string& name) {
      return [&, name] {
        const std::lock_guard guard(lock);
        ran.push_back(name);
      };
    };
    for (const char* name : {"a1", "a2", "a3"}) EXPECT_TRUE(workers.add("a", job(name)));
    EXPECT_FALSE(workers.add("a", job("a4")));  // three waiting for one client at most
    EXPECT_TRUE(workers.add("b", job("b1")));
    EXPECT_TRUE(workers.add("c", job("c1")));
    EXPECT_FALSE(workers.add("d", job("d1")));  // five waiting in all
    release.set_value();
  }
  // Leaving the block destroyed the workers, which still ran all five waiting jobs.
  EXPECT_EQ(ran, (std::vector<std::string>{"a1", "b1", "c1", "a2", "a3"}));
}

}  // namespace
}  // namespace solvane::server
