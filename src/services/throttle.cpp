#include "services/throttle.h"

#include <algorithm>

namespace solvane::services {

double Throttle::tokensOf(const Bucket& bucket, double now) const {
  return std::min(burst_, bucket.tokens + std::max(0.0, now - bucket.when) * perSecond_);
}

// A bucket is full again at the latest `burst_ / perSecond_` after it last spent, and those are kept in the order in
// which they spent: only the front ever needs looking at, so each is forgotten in constant time.
// Times are taken as never earlier than the latest given, so that a clock set back keeps that order too.
double Throttle::forgetThoseMadeUp(double now) {
  latest_ = std::max(latest_, now);
  const double full = burst_ / perSecond_;
  while (!bySpending_.empty() && bySpending_.front().when + full <= latest_) {
    buckets_.erase(bySpending_.front().who);
    bySpending_.pop_front();
  }
  return latest_;
}

bool Throttle::allows(std::string_view who, double now) {
  const std::lock_guard guard(lock_);
  now = forgetThoseMadeUp(now);
  const auto found = buckets_.find(who);
  return found == buckets_.end() || tokensOf(*found->second, now) >= 1;
}

void Throttle::spend(std::string_view who, double now) {
  const std::lock_guard guard(lock_);
  now = forgetThoseMadeUp(now);
  double tokens = burst_;
  if (const auto found = buckets_.find(who); found != buckets_.end()) {
    tokens = tokensOf(*found->second, now);
    bySpending_.splice(bySpending_.end(), bySpending_, found->second);
  } else {
    if (buckets_.size() >= most_) {
      buckets_.erase(bySpending_.front().who);
      bySpending_.pop_front();
    }
    bySpending_.push_back({std::string(who), 0, 0});
    buckets_.emplace(bySpending_.back().who, std::prev(bySpending_.end()));
  }
  Bucket& bucket = bySpending_.back();
  bucket.tokens = std::max(0.0, tokens - 1);
  bucket.when = now;
}

std::size_t Throttle::remembered(double now) {
  const std::lock_guard guard(lock_);
  forgetThoseMadeUp(now);
  return buckets_.size();
}

}  // namespace solvane::services
