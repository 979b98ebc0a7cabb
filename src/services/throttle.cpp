#include "services/throttle.h"

#include <algorithm>

namespace solvane::services {

Throttle::Bucket& Throttle::bucketOf(std::string_view who, double now) {
  if (buckets_.size() > 100000) {
    // Forget those that have filled up again: they are as good as new.
    std::erase_if(buckets_, [&](const auto& entry) {
      return entry.second.tokens + (now - entry.second.when) * perSecond_ >= burst_;
    });
  }
  auto found = buckets_.find(who);
  if (found == buckets_.end()) found = buckets_.emplace(std::string(who), Bucket{burst_, now}).first;
  Bucket& bucket = found->second;
  bucket.tokens = std::min(burst_, bucket.tokens + std::max(0.0, now - bucket.when) * perSecond_);
  bucket.when = now;
  return bucket;
}

bool Throttle::allows(std::string_view who, double now) {
  const std::lock_guard guard(lock_);
  return bucketOf(who, now).tokens >= 1;
}

void Throttle::spend(std::string_view who, double now) {
  const std::lock_guard guard(lock_);
  Bucket& bucket = bucketOf(who, now);
  bucket.tokens = std::max(0.0, bucket.tokens - 1);
}

}  // namespace solvane::services
