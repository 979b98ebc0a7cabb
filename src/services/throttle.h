// Lets each one (an address, a number) do a thing in bursts of a few, and then only now and then.
#pragma once

#include <cstddef>
#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace solvane::services {

class Throttle {
public:
  // Remembers at most `most` of them at once; past that, the one that spent longest ago is forgotten first, as it is
  // the nearest to being as good as new.
  Throttle(double burst, double perSecond, std::size_t most = 100000)
      : burst_(burst), perSecond_(perSecond), most_(most) {}

  // Whether `who` may do it once more now, without counting it.
  bool allows(std::string_view who, double now);
  // Counts one against `who`.
  void spend(std::string_view who, double now);
  bool take(std::string_view who, double now) {
    if (!allows(who, now)) return false;
    spend(who, now);
    return true;
  }

  // How many it remembers: those that have spent and not yet had the time to make it all up.
  std::size_t remembered(double now);

private:
  struct Bucket {
    std::string who;
    double tokens, when;  // as of its last spending
  };
  double tokensOf(const Bucket& bucket, double now) const;
  // Forgets those that are as good as new, and gives the time to take as now.
  double forgetThoseMadeUp(double now);

  double burst_, perSecond_;
  std::size_t most_;
  std::mutex lock_;                                                            // over what follows
  std::list<Bucket> bySpending_;                                               // the one that spent longest ago first
  std::unordered_map<std::string_view, std::list<Bucket>::iterator> buckets_;  // keyed by the `who` of each
  double latest_ = 0;                                                          // the latest time given
};

}  // namespace solvane::services
