/*
 * Runs clip builds on the calling thread and on helpers, which share their records under mutex_. A
 * job goes from add through help, helpWith or finish into run, which calls build_ with the mutex
 * released, while once allows a single builder per key. Changes that may end a wait are announced
 * through changed_, and a woken thread checks its condition again. A job's number must go through
 * finish before result may read it.
 */
#include "platform/assets/build_crew.h"

#include <algorithm>
#include <utility>

#include <fmt/core.h>

#include "platform/assets/asset_error.h"

namespace solvane {
namespace {

constexpr unsigned mostHelpers = 3;

std::string placesItself(std::string_view id) { return fmt::format("the clip \"{}\" places itself", id); }

}  // namespace

BuildCrew::~BuildCrew() = default;

BuildCrew::Worker& BuildCrew::me() {
  // One per thread, so its address also serves as the thread's identity in builder and taker.
  thread_local Worker worker;
  return worker;
}

// Call with mutex_ held, since it follows other threads' records. If this thread builds A and the
// builder of B waits for A, asking about B's builder arrives back here and gives true.
bool BuildCrew::leadsBack(const Worker* worker) {
  const Worker* self = &me();
  while (worker) {
    if (worker == self) return true;
    if (const Built* clip = worker->awaitsClip) {
      worker = clip->builder;
    } else if (const Job* job = worker->awaitsJob; job && !job->done) {
      worker = job->taker;
    } else {
      return false;
    }
  }
  return false;
}

const ClipDef& BuildCrew::once(const std::string& key, std::string_view id,
                               const std::function<std::unique_ptr<ClipDef>()>& make) {
  Worker& self = me();
  std::unique_lock lock(mutex_);
  // A map entry keeps its address as others are added, so this reference outlasts the unlocked
  // stretch below.
  Built& built = built_[key];
  while (built.builder) {
    if (leadsBack(built.builder)) throw Mistake(placesItself(id));
    if (helpWith(built, lock)) continue;
    self.awaitsClip = &built;
    changed_.wait(lock);
    self.awaitsClip = nullptr;
  }
  if (built.clip) return *built.clip;
  if (built.failure) std::rethrow_exception(built.failure);

  built.builder = &self;
  built.owner = self.building;
  const Built* const outer = std::exchange(self.building, &built);
  lock.unlock();
  std::unique_ptr<ClipDef> clip;
  std::exception_ptr failure;
  try {
    clip = make();
  } catch (...) {
    // Held until the entry is settled: leaving at once would keep builder set and the waiting
    // threads stuck.
    failure = std::current_exception();
  }
  lock.lock();
  self.building = outer;
  built.builder = nullptr;
  built.clip = std::move(clip);
  built.failure = failure;
  changed_.notify_all();
  if (failure) std::rethrow_exception(failure);
  return *built.clip;
}

BuildCrew::Shift::Shift(BuildCrew& crew) : crew_(crew) { crew.onShift_ = true; }

// A shift cut short by a mistake may end while helpers still build: they take no more jobs, but finish the ones they
// hold on a shift that lasts until they are gone, so that none of them starts a shift of its own.
BuildCrew::Shift::~Shift() {
  {
    const std::scoped_lock lock(crew_.mutex_);
    crew_.closing_ = true;
  }
  crew_.changed_.notify_all();
  // Joined without the mutex, which the helpers need to finish their jobs.
  for (std::thread& helper : crew_.helpers_) helper.join();
  crew_.helpers_.clear();
  const std::scoped_lock lock(crew_.mutex_);
  crew_.closing_ = false;
  crew_.onShift_ = false;
}

std::size_t BuildCrew::add(const std::string& key, std::string id, NamedValues arguments) {
  std::size_t number = 0;
  {
    const std::scoped_lock lock(mutex_);
    jobs_.push_back(
        {.id = std::move(id), .arguments = std::move(arguments), .owner = me().building, .kept = &built_[key]});
    number = jobs_.size() - 1;
    untaken_.push_back(number);
    if (helpers_.empty()) hire();
  }
  changed_.notify_all();
  return number;
}

void BuildCrew::hire() {
  // hardware_concurrency may give 0, which counts as 1. Eight gives 3 helpers, two gives 1, and
  // one gives none, so the calling thread does all the work.
  const unsigned count = std::min(mostHelpers, std::max(std::thread::hardware_concurrency(), 1U) - 1);
  for (unsigned number = 0; number < count; ++number) helpers_.emplace_back([this] { help(); });
}

void BuildCrew::help() {
  std::unique_lock lock(mutex_);
  while (!closing_) {
    while (!untaken_.empty() && jobs_[untaken_.back()].taker) untaken_.pop_back();
    // Not one that another thread is building already: whoever queued it picks it up when that is done.
    const auto free = std::find_if(untaken_.rbegin(), untaken_.rend(), [this](std::size_t number) {
      // finish leaves the jobs it runs in untaken_, so a taken one can still turn up here.
      return !jobs_[number].taker && !underWay(jobs_[number]);
    });
    if (free != untaken_.rend()) {
      Job& job = jobs_[*free];
      // This is the forward iterator to the same element: in {4, 7, 9}, with free at 7, it points
      // at 7.
      untaken_.erase(std::next(free).base());
      run(job, lock);
    } else {
      changed_.wait(lock);
    }
  }
}

bool BuildCrew::helpWith(const Built& clip, std::unique_lock<std::mutex>& lock) {
  const auto below = [&clip](const Job& job) {
    for (const Built* owner = job.owner; owner; owner = owner->owner) {
      // If A places B and B places C, the job for C has B as owner and B has A, so it counts as
      // below A.
      if (owner == &clip) return true;
    }
    return false;
  };
  const auto found = std::find_if(untaken_.rbegin(), untaken_.rend(), [&](std::size_t number) {
    const Job& job = jobs_[number];
    return !job.taker && !underWay(job) && below(job);
  });
  if (found == untaken_.rend()) return false;
  Job& job = jobs_[*found];
  untaken_.erase(std::next(found).base());
  run(job, lock);
  return true;
}

void BuildCrew::run(Job& job, std::unique_lock<std::mutex>& lock) {
  Worker& self = me();
  // Set before the mutex is released, so that no other thread takes the same job.
  job.taker = &self;
  // Whatever it waited for, it is busy now; and what the job builds is placed by the job's clip.
  const Worker outer = std::exchange(self, {.building = job.owner});
  lock.unlock();
  try {
    job.built = &build_(job.id, job.arguments);
  } catch (...) {
    job.failure = std::current_exception();
  }
  lock.lock();
  self = outer;
  job.done = true;
  changed_.notify_all();
}

void BuildCrew::finish(const std::vector<std::size_t>& jobs) {
  Worker& self = me();
  std::unique_lock lock(mutex_);
  for (const std::size_t number : jobs) {
    // Clips under way elsewhere are left to the second pass, so this thread does what it can
    // before it may have to wait.
    if (!jobs_[number].taker && !underWay(jobs_[number])) run(jobs_[number], lock);
  }
  for (const std::size_t number : jobs) {
    Job& job = jobs_[number];
    if (!job.taker) run(job, lock);
    while (!job.done) {
      if (leadsBack(job.taker)) {
        // The taker may still be at work, so the refusal has its own field and leaves built and
        // failure to that thread.
        job.refused = std::make_exception_ptr(Mistake(placesItself(job.id)));
        break;
      }
      if (helpWith(*job.kept, lock)) continue;
      self.awaitsJob = &job;
      changed_.wait(lock);
      self.awaitsJob = nullptr;
    }
  }
}

const ClipDef& BuildCrew::result(std::size_t job) {
  const std::scoped_lock lock(mutex_);
  const Job& done = jobs_[job];
  // Checked first, because a refused job may be unfinished, with built still null.
  if (done.refused) std::rethrow_exception(done.refused);
  if (done.failure) std::rethrow_exception(done.failure);
  return *done.built;
}

}  // namespace solvane
