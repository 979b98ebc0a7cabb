// Lets each one (an address, a number) do a thing in bursts of a few, and then only now and then.
#pragma once

#include <cstddef>
#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace solvane::services {

// Who a guess comes from, as the throttles count it, from the network that the server gives (an IPv4 address, or an
// IPv6 /64 in numeric form): an IPv6 client counts by its /56, the least that one home line or one rented host is
// given, so that one line counts once however many of its /64s it guesses from. Anything else stands as it is.
std::string guessingNetworkOf(std::string_view client);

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
  // Counts one against `who` if it may do it once more now: what is left for one lets only one through, however many
  // ask at once.
  bool take(std::string_view who, double now);
  // Undoes one `take`, for a thing that turned out not to count; `who` is forgotten if that makes it as good as new.
  void giveBack(std::string_view who, double now);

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

  // Spends one against `who`, taken as allowed. Called under the lock.
  void spendLocked(std::string_view who, double now);

  double burst_, perSecond_;
  std::size_t most_;
  std::mutex lock_;                                                            // over what follows
  std::list<Bucket> bySpending_;                                               // the one that spent longest ago first
  std::unordered_map<std::string_view, std::list<Bucket>::iterator> buckets_;  // keyed by the `who` of each
  double latest_ = 0;                                                          // the latest time given
};

// One taken from a throttle for a thing that counts only when it fails, taken before that is known, so that many
// under way at once cannot all pass on what is left for one: given back at the end of the scope unless it is kept.
class Taken {
public:
  Taken(Throttle& throttle, std::string_view who, double now)
      : throttle_(throttle), who_(who), now_(now), taken_(throttle.take(who, now)) {}
  Taken(const Taken&) = delete;
  Taken& operator=(const Taken&) = delete;
  ~Taken() {
    if (taken_ && !kept_) throttle_.giveBack(who_, now_);
  }
  // Whether it could be taken: false when `who` may not do it now.
  bool taken() const { return taken_; }
  // Counts it after all.
  void keep() { kept_ = true; }

private:
  Throttle& throttle_;
  std::string who_;
  double now_;
  bool taken_, kept_ = false;
};

}  // namespace solvane::services
