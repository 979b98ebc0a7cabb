#include "services/throttle.h"

#include <algorithm>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>

namespace solvane::services {

std::string guessingNetworkOf(std::string_view client) {
  constexpr std::size_t keptBytes = 56 / 8;
  in6_addr address{};
  if (client.size() >= INET6_ADDRSTRLEN || inet_pton(AF_INET6, std::string(client).c_str(), &address) != 1 ||
      IN6_IS_ADDR_V4MAPPED(&address))
    return std::string(client);
  std::memset(address.s6_addr + keptBytes, 0, sizeof address.s6_addr - keptBytes);
  char shown[INET6_ADDRSTRLEN];
  inet_ntop(AF_INET6, &address, shown, sizeof shown);
  return shown;
}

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
  spendLocked(who, forgetThoseMadeUp(now));
}

bool Throttle::take(std::string_view who, double now) {
  const std::lock_guard guard(lock_);
  now = forgetThoseMadeUp(now);
  const auto found = buckets_.find(who);
  if (found != buckets_.end() && tokensOf(*found->second, now) < 1) return false;
  spendLocked(who, now);
  return true;
}

void Throttle::giveBack(std::string_view who, double now) {
  const std::lock_guard guard(lock_);
  now = forgetThoseMadeUp(now);
  const auto found = buckets_.find(who);
  if (found == buckets_.end()) return;
  const auto bucket = found->second;
  const double tokens = tokensOf(*bucket, now) + 1;
  if (tokens >= burst_) {
    buckets_.erase(found);
    bySpending_.erase(bucket);
    return;
  }
  bySpending_.splice(bySpending_.end(), bySpending_, bucket);
  bySpending_.back().tokens = tokens;
  bySpending_.back().when = now;
}

void Throttle::spendLocked(std::string_view who, double now) {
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
