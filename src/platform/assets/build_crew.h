// Builds each clip once for each set of parameters, and, while a stage's root is built, shares the building out among
// helper threads: a clip hands the clips that it places to the crew, reads on, and picks them up at its end. The game
// itself has one thread; the helpers live only as long as that root is being built.
//
// A thread that needs a clip under way on another waits for it. Clips do not place themselves, so such waits cannot go
// round in a circle; where a mistaken file would make them, the wait that would close the circle is refused instead.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/assets/scope.h"
#include "platform/clips/definition.h"

namespace solvane {

class BuildCrew {
public:
  // Builds the clip of that id with those arguments, on whichever thread calls it.
  using Build = std::function<const ClipDef&(const std::string& id, const NamedValues& arguments)>;

  explicit BuildCrew(Build build) : build_(std::move(build)) {}
  BuildCrew(const BuildCrew&) = delete;
  BuildCrew& operator=(const BuildCrew&) = delete;
  ~BuildCrew();

  // The clip of this key, made by `make` the first time; a fault is kept and thrown again to whoever asks again.
  // Throws a Mistake if the clip is needed to make itself.
  const ClipDef& once(const std::string& key, std::string_view id,
                      const std::function<std::unique_ptr<ClipDef>()>& make);

  // The helpers, for as long as a shift lasts. Only the game's thread starts one, and only one at a time.
  class Shift {
  public:
    explicit Shift(BuildCrew& crew);
    Shift(const Shift&) = delete;
    Shift& operator=(const Shift&) = delete;
    ~Shift();

  private:
    BuildCrew& crew_;
  };
  bool onShift() const { return onShift_; }

  // During a shift: queues the build of a clip, known by `key` as in `once`, and gives the job's number.
  std::size_t add(const std::string& key, std::string id, NamedValues arguments);
  // Does those of the jobs that no helper has taken, and waits for the others.
  void finish(const std::vector<std::size_t>& jobs);
  // After `finish`: the clip, or what building it threw.
  const ClipDef& result(std::size_t job);

private:
  struct Built;
  struct Job;
  // A thread that builds: what it builds for, and what it waits for.
  struct Worker {
    const Built* building = nullptr;
    const Built* awaitsClip = nullptr;
    const Job* awaitsJob = nullptr;
  };
  struct Job {
    std::string id;
    NamedValues arguments;
    const Built* owner;  // the clip that places it
    const Built* kept;   // where the clip that it builds is kept
    const Worker* taker = nullptr;
    bool done = false;
    const ClipDef* built = nullptr;
    std::exception_ptr failure;
    std::exception_ptr refused;  // by the thread that queued it, as waiting for it would close a circle
  };
  struct Built {
    std::unique_ptr<ClipDef> clip;
    std::exception_ptr failure;
    const Worker* builder = nullptr;  // while under way
    const Built* owner = nullptr;     // the clip that first asked for it
  };

  static Worker& me();
  // Whether waiting for `worker` would, through what it and those after it wait for, wait for this thread.
  static bool leadsBack(const Worker* worker);
  // Whether some thread is building the job's clip now.
  static bool underWay(const Job& job) { return job.kept->builder; }
  // Rather than wait for a clip, builds one that it places, or one that they place. False if there is none to do.
  bool helpWith(const Built& clip, std::unique_lock<std::mutex>& lock);
  void help();
  void hire();
  void run(Job& job, std::unique_lock<std::mutex>& lock);

  Build build_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, Built, std::less<>> built_;
  std::deque<Job> jobs_;
  std::vector<std::size_t> untaken_;  // newest last: the helpers take those deepest in the clips first
  std::atomic<bool> onShift_ = false;
  bool closing_ = false;  // while a shift ends: the helpers take no more jobs
  std::vector<std::thread> helpers_;
};

}  // namespace solvane
