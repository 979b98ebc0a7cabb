// A few threads that run the jobs of many clients, taking turns: each client with jobs waiting has the next one of
// its own run in its turn, so that one with many waits behind those with few. Jobs waiting are bounded, in all and
// for each client.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace solvane::server {

class Workers {
public:
  Workers(int threads, std::size_t mostWaiting, std::size_t mostWaitingForOne);
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;
  // Runs what is waiting, and then stops.
  ~Workers();

  // False, and the job is dropped, when too many are waiting already.
  bool add(const std::string& client, std::function<void()> job);

private:
  void work();

  std::size_t mostWaiting_, mostWaitingForOne_;
  std::mutex lock_;
  std::condition_variable wake_;
  std::map<std::string, std::deque<std::function<void()>>> waiting_;  // by client
  std::deque<std::string> turns_;                                     // of the clients with jobs waiting
  std::size_t count_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace solvane::server
