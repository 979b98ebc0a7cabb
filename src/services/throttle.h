// Lets each address do a thing in bursts of a few, and then only now and then.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace solvane::services {

class Throttle {
public:
  Throttle(double burst, double perSecond) : burst_(burst), perSecond_(perSecond) {}

  // Whether `who` may do it once more now, without counting it.
  bool allows(std::string_view who, double now);
  // Counts one against `who`.
  void spend(std::string_view who, double now);
  bool take(std::string_view who, double now) {
    if (!allows(who, now)) return false;
    spend(who, now);
    return true;
  }

private:
  struct Bucket {
    double tokens, when;
  };
  Bucket& bucketOf(std::string_view who, double now);

  double burst_, perSecond_;
  std::mutex lock_;
  std::map<std::string, Bucket, std::less<>> buckets_;
};

}  // namespace solvane::services
