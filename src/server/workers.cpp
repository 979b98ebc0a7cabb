/*
 * Threads share a queue per client and a list of turns under one lock; a client stands in that
 * list once, exactly while its queue holds jobs.
 */
#include "server/workers.h"

namespace solvane::server {

Workers::Workers(int threads, std::size_t mostWaiting, std::size_t mostWaitingForOne)
    : mostWaiting_(mostWaiting), mostWaitingForOne_(mostWaitingForOne) {
  for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

Workers::~Workers() {
  {
    const std::lock_guard guard(lock_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

bool Workers::add(const std::string& client, std::function<void()> job) {
  {
    const std::lock_guard guard(lock_);
    if (count_ >= mostWaiting_) return false;
    auto& own = waiting_[client];
    if (own.size() >= mostWaitingForOne_) return false;
    if (own.empty()) turns_.push_back(client);
    own.push_back(std::move(job));
    ++count_;
  }
  wake_.notify_one();
  return true;
}

void Workers::work() {
  for (;;) {
    std::unique_lock hold(lock_);
    wake_.wait(hold, [this] { return stopping_ || count_ > 0; });
    // No jobs here means stopping, so the queues are drained before the threads end.
    if (count_ == 0) return;
    const std::string client = std::move(turns_.front());
    turns_.pop_front();
    auto own = waiting_.find(client);
    auto job = std::move(own->second.front());
    own->second.pop_front();
    --count_;
    if (own->second.empty()) {
      waiting_.erase(own);
    } else {
      // To the back: if A holds a1 and a2, and B holds b1, they are taken as a1, b1, a2.
      turns_.push_back(client);
    }
    // The lock is not recursive: held through the job, it would deadlock one that calls add.
    hold.unlock();
    job();
  }
}

}  // namespace solvane::server
