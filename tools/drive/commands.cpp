/*
 * Carries out one script line against the player. runCommand wraps the words after the first in a
 * Command, whose run looks the first word up in a table of argument counts and functions. Input
 * that does not fit and expectations that do not hold are thrown as a Failure, which ends the
 * line. Commands share one screen through the LazyScreen reference, so the first to draw opens it
 * and later ones reuse it.
 */
#include "commands.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <span>
#include <thread>

#include <fmt/format.h>
#include <sys/resource.h>

#include "bare_drawing.h"
#include "monkey.h"
#include "platform/frame_clock.h"
#include "platform/strings.h"

namespace solvane::drive {
namespace {

using Clock = std::chrono::steady_clock;

// As near to the start of the process as the program can see: before main, with the statics.
const Clock::time_point processStart = Clock::now();

int64_t microsecondsSince(Clock::time_point start) {
  return std::chrono::round<std::chrono::microseconds>(Clock::now() - start).count();
}

// Of every thread of the process, in microseconds.
int64_t cpuTime() {
  // Adds the time spent in the program's own code to the time the kernel spent on its behalf.
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  const auto micro = [](const timeval& t) { return int64_t{t.tv_sec} * 1'000'000 + t.tv_usec; };
  return micro(use.ru_utime) + micro(use.ru_stime);
}

// Of all the process's threads, the drawing's among them.
int64_t processCpuTime() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return int64_t{now.tv_sec} * 1'000'000 + now.tv_nsec / 1000;
}

// A quoted word is text even when it spells a number, so it is refused here.
double numberIn(const Word& word) {
  const auto number = word.quoted ? std::nullopt : parseNumber(word.text);
  if (!number) throw Failure(fmt::format("expected a number, found {}", word.text));
  return *number;
}

// Zero is a valid count; a negative number, or a literal not held as an int64_t, is refused.
int64_t countIn(const Word& word) {
  const Value value = literalOf(word);
  const auto* count = std::get_if<int64_t>(&value);
  if (!count || *count < 0) throw Failure(fmt::format("expected a count, found {}", word.text));
  return *count;
}

double fractionIn(const Word& word) {
  const double fraction = numberIn(word);
  if (fraction < 0 || fraction >= 1)
    throw Failure(fmt::format("expected a fraction from 0 to below 1, found {}", word.text));
  return fraction;
}

// "c6..c20" is c6, c7 and so on; any other name is itself.
std::vector<std::string> fieldsIn(std::string_view range) {
  const std::size_t dots = range.find("..");
  if (dots == std::string_view::npos) return {std::string(range)};
  const std::string_view first = range.substr(0, dots), last = range.substr(dots + 2);
  // For "c6..c20" the stem is "c" and the bounds are 6 and 20, which gives 15 names. If the first
  // part is all digits the search returns npos, and npos + 1 wraps to 0, which leaves an empty
  // stem.
  const std::string_view stem = first.substr(0, first.find_last_not_of("0123456789") + 1);
  if (!last.starts_with(stem)) throw Failure(fmt::format("expected a range within one family, found {}", range));
  std::vector<std::string> names;
  const int64_t end = countIn({std::string(last.substr(stem.size()))});
  // Both ends are included. A range whose end is below its start gives no names.
  for (int64_t i = countIn({std::string(first.substr(stem.size()))}); i <= end; ++i)
    names.push_back(fmt::format("{}{}", stem, i));
  return names;
}

// Prints the median and the 99th percentile. With 200 sorted samples those are at indices 100 and
// 198; with one sample both are index 0. There must be at least one, which bench sees to. The
// samples are taken by value because they are sorted in place.
void printPercentiles(std::string_view name, std::vector<int64_t> samples) {
  std::ranges::sort(samples);
  fmt::print("{} {} {}\n", name, samples[samples.size() / 2], samples[samples.size() * 99 / 100]);
}

// Lives for one command. It holds references and a view of the caller's words, so it must not
// outlive the line it was made from.
class Command {
public:
  Command(Player& player, LazyScreen& screen, std::span<const Word> arguments)
      : player_(player), screen_(screen), arguments_(arguments) {}

  void run(const std::string& name) {
    struct Entry {
      std::size_t fewest, most;
      // A plain function pointer, which the lambdas below can convert to because they capture
      // nothing; hence the Command they are handed.
      void (*run)(Command&);
    };
    constexpr std::size_t many = 1000;
    static const std::map<std::string_view, Entry> commands{
        {"wait", {1, 1, [](Command& c) { c.wait(countIn(c.arguments_[0])); }}},
        {"until", {4, 4, [](Command& c) { c.expectWithin(countIn(c.arguments_[3])); }}},
        {"expect", {3, 3, [](Command& c) { c.expectWithin(0); }}},
        {"print", {1, many, [](Command& c) { c.print(); }}},
        {"tap", {1, 1, [](Command& c) { c.player_.tap(c.word(0)); }}},
        {"press", {1, 1, [](Command& c) { c.player_.press(c.word(0)); }}},
        {"slide", {1, 1, [](Command& c) { c.player_.slide(c.word(0)); }}},
        {"release", {1, 1, [](Command& c) { c.player_.release(c.word(0)); }}},
        {"tapat",
         {2, 2,
          [](Command& c) {
            c.tapAt({numberIn(c.arguments_[0]), numberIn(c.arguments_[1])});
          }}},
        {"slideat",
         {2, 2,
          [](Command& c) {
            c.player_.platform().slide({numberIn(c.arguments_[0]), numberIn(c.arguments_[1])});
          }}},
        {"covered", {1, 1, [](Command& c) { c.covered(); }}},
        {"type", {2, 2, [](Command& c) { c.type(); }}},
        {"key", {1, 1, [](Command& c) { c.key(); }}},
        {"set", {2, 2, [](Command& c) { c.set(); }}},
        {"jump", {1, 1, [](Command& c) { c.player_.game().jump(c.word(0)); }}},
        {"play", {2, 2, [](Command& c) { c.placed(c.word(0)).playFrom(c.word(1)); }}},
        {"skipintro", {0, 0, [](Command& c) { c.skipIntro(); }}},
        {"rolls", {1, many, [](Command& c) { c.rolls(); }}},
        {"settle", {0, 0, [](Command& c) { c.player_.web.deliver(); }}},
        {"offline", {0, 0, [](Command& c) { c.player_.web.offline = true; }}},
        {"silent", {0, 0, [](Command& c) { c.player_.web.silent = true; }}},
        {"online", {0, 0, [](Command& c) { c.player_.web.offline = c.player_.web.silent = false; }}},
        {"reply", {1, 2, [](Command& c) { c.reply(); }}},
        {"unwritable", {0, 0, [](Command& c) { c.player_.setWritable(false); }}},
        {"writable", {0, 0, [](Command& c) { c.player_.setWritable(true); }}},
        {"ad", {1, 1, [](Command& c) { c.ad(); }}},
        {"background", {0, 0, [](Command& c) { c.player_.platform().deactivate(); }}},
        {"foreground", {0, 0, [](Command& c) { c.player_.platform().activate(); }}},
        {"restart", {0, 0, [](Command& c) { c.player_.restart(); }}},
        {"wipe", {0, 0, [](Command& c) { c.player_.wipe(); }}},
        {"shot", {1, 1, [](Command& c) { c.shot(); }}},
        {"monkey", {1, 1, [](Command& c) { c.monkey(); }}},
        {"bench", {1, 2, [](Command& c) { c.bench(); }}},
        {"draw", {0, 0, [](Command& c) { c.draw(); }}},
        {"entry", {2, many, [](Command& c) { c.entry(); }}},
        {"launched", {0, 0, [](Command& c) { c.launched(); }}},
        {"idle", {1, 1, [](Command& c) { c.idle(countIn(c.arguments_[0])); }}},
    };
    const auto found = commands.find(name);
    if (found == commands.end()) throw Failure(fmt::format("expected a command, found {}", name));
    const Entry& entry = found->second;
    // The handlers index their required arguments without checking, so this test must come before
    // the call, and a handler that reads one more word needs its fewest raised. Optional arguments
    // are checked by size in the handlers.
    if (arguments_.size() < entry.fewest || arguments_.size() > entry.most) {
      throw Failure(fmt::format("expected {} to have {} arguments, found {}", name, entry.fewest, arguments_.size()));
    }
    entry.run(*this);
  }

private:
  const std::string& word(std::size_t index) const { return arguments_[index].text; }

  // A word that literalOf turns into an empty Value is taken as a probe of the game, so an
  // expectation can compare two live values as well as a value and a constant.
  Value valueOf(const Word& given) const {
    const Value literal = literalOf(given);
    return literal == Value() ? player_.probe(given.text) : literal;
  }

  Clip placed(const std::string& path) const {
    Clip clip = player_.find(path);
    if (!clip) throw Failure(fmt::format("expected {} to be placed, found it absent", path));
    return clip;
  }

  void wait(int64_t frames) {
    for (; frames > 0; --frames) player_.runFrame();
  }

  // While it waits, a clip that is not placed yet only means that the test does not hold yet.
  void expectWithin(int64_t frames) {
    // The test comes before the frame: with 0 frames it is made once, with 3 up to four times with
    // a frame run between each. The continue below still goes through this step, so waiting for an
    // absent clip uses up frames too.
    for (;; --frames, player_.runFrame()) {
      const std::size_t colon = word(0).find(':');
      const bool absent = colon != std::string::npos && !player_.find(word(0).substr(0, colon));
      // A ":visible" probe goes ahead even when the clip is absent. On the last round an absent
      // clip is probed like any other, so that the line ends in a result or a failure.
      if (absent && frames > 0 && !word(0).ends_with(":visible")) continue;
      // The wanted side is read again each round, since it may be a probe whose value changes with
      // the frames.
      const Value found = player_.probe(word(0)), wanted = valueOf(arguments_[2]);
      if (holds(found, word(1), wanted)) return;
      if (frames == 0)
        throw Failure(fmt::format("expected {} {} {}, found {}", word(0), word(1), spell(wanted), spell(found)));
    }
  }

  void print() {
    for (const Word& probe : arguments_) fmt::print("{} = {}\n", probe.text, spell(player_.probe(probe.text)));
  }

  void tapAt(Point at) {
    player_.platform().press(at);
    player_.platform().release(at);
  }

  void covered() {
    // The sense is reversed: a point that can be reached is the failure, and having none is the
    // pass.
    if (const auto at = Player::reach(player_.find(word(0)))) {
      throw Failure(fmt::format("expected {} to be covered, found it open at {:.0f}, {:.0f}", word(0), at->x, at->y));
    }
  }

  void type() {
    Stage& stage = player_.platform().stage;
    const Clip field = placed(word(0));
    // The typing below goes to the stage rather than to the field, so the field must have the
    // focus first. Backspacing until it is empty makes the new text replace the old instead of
    // joining it.
    field.focus();
    if (!stage.focused())
      throw Failure(fmt::format("expected {} to be an input field on show, found it is not", word(0)));
    while (!field.text().empty()) stage.backspace();
    stage.type(word(1));
  }

  // The back and menu keys are swallowed before they reach the game.
  void key() {
    if (word(0) == "enter") return player_.platform().stage.enter();
    if (word(0) != "back" && word(0) != "menu")
      throw Failure(fmt::format("expected back, menu or enter, found {}", word(0)));
  }

  void set() {
    // Read once before any write, so a whole range gets the same value even if the word probes a
    // field within it.
    const Value value = valueOf(arguments_[1]);
    for (const std::string& name : fieldsIn(word(0))) {
      const auto field = findField(player_.game().rec, name);
      // This has to come before the next check, which would throw for the same missing field.
      if (!field && outsideItsFamily(name)) continue;  // as the game drops such a write
      if (!field) throw Failure(fmt::format("expected a field of the record, found {}", name));
      // Fields earlier in the range keep the value they were given when a later one refuses it.
      if (!field->set(value)) throw Failure(fmt::format("expected a value of {}'s kind, found {}", name, spell(value)));
    }
  }

  // Gets from wherever the game has started to its home screen. The opening, the touch prompt, the
  // tutorial and the news are each dealt with if present, but arriving at "home" is required.
  void skipIntro() {
    const auto waitFor = [this](std::string_view label) {
      constexpr int patience = 120;
      // The label is looked at before a frame is run, so being there already costs no frames. It
      // gives up after 121 frames.
      for (int frames = 0; player_.game().root.label() != label; ++frames, player_.runFrame()) {
        if (frames > patience) throw Failure(fmt::format("expected to arrive at {}, found no way there", label));
      }
    };
    if (player_.find("opening")) {
      player_.tap("opening");
      waitFor("main");
    }
    if (player_.find("touchx")) player_.tap("touchx");
    waitFor("home");
    if (!player_.game().rec.tutorialOver()) {
      player_.tap("tutorialshow.skipbt");
      player_.tap("tutorialshow.skiptut.claimbt");
    }
    if (player_.find("news.closebt")) player_.tap("news.closebt");
    wait(30);
  }

  void rolls() {
    LoadedDice& dice = player_.dice;
    // "rolls off" and "rolls all 0.5" both drop what was queued, and the second also pins every
    // roll to 0.5. Plain fractions, as in "rolls 0.1 0.9", join the end of the queue and leave any
    // pin as it is.
    if (word(0) == "off" || (word(0) == "all" && arguments_.size() == 2)) {
      dice.queued.clear();
      dice.pinned = word(0) == "all" ? std::optional(fractionIn(arguments_[1])) : std::nullopt;
      return;
    }
    for (const Word& given : arguments_) dice.queued.push_back(fractionIn(given));
  }

  void reply() {
    const int64_t status = arguments_.size() > 1 ? countIn(arguments_[1]) : 200;
    player_.web.cannedReplies.push_back({static_cast<int>(status), word(0)});
  }

  void ad() {
    using Outcome = PostcardAds::Outcome;
    static const std::map<std::string, Outcome> outcomes{
        {"reward", Outcome::reward}, {"close", Outcome::closed}, {"fail", Outcome::failure}};
    // Checked first so that an unknown word gives a Failure that lists the choices, rather than
    // the exception that at would throw.
    if (!outcomes.contains(word(0))) throw Failure(fmt::format("expected reward, close or fail, found {}", word(0)));
    player_.platform().standInAds().report(outcomes.at(word(0)));
  }

  void draw() {
    if (!screen_) screen_.emplace();
    screen_->draw(player_.platform().scene());
  }

  void shot() {
    draw();
    const std::filesystem::path file = word(0);
    // A bare file name has no parent path, and then there is no folder to make.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
    savePng(screen_->pixels(), file);
  }

  void monkey() {
    // The qualified call uses the fraction of Random itself, so queued or pinned rolls are not
    // asked for the seed. Scaling by 2 to the 53rd keeps the precision of a double: 0.5 becomes 2
    // to the 52nd.
    const auto seed = static_cast<uint64_t>(player_.dice.Random::fraction() * 0x1p53);
    fmt::print("monkey reached: {}\n", fmt::join(monkeyAbout(player_, countIn(arguments_[0]), seed), " "));
  }

  void bench() {
    const auto timed = [](const auto& work) {
      const auto start = Clock::now();
      work();
      return microsecondsSince(start);
    };
    // Opened ahead of the loop so that the cost of opening it does not land in the first draw's
    // time.
    if (!screen_) screen_.emplace();
    // The same frames drawn plainly as well, for scale, where asked.
    if (arguments_.size() > 1 && word(1) != "bare") throw Failure(fmt::format("expected bare, found {}", word(1)));
    std::optional<BareDrawing> bare;
    std::vector<int64_t> steps, draws, work, bareDraws;
    // "bench 0" still runs one frame, which keeps the sample lists from being empty when they are
    // printed.
    for (int64_t left = std::max<int64_t>(countIn(arguments_[0]), 1); left > 0; --left) {
      steps.push_back(timed([this] { player_.runFrame(); }));
      // Taken around the same draw as the wall time. It can come out higher than that when several
      // threads work at once, and lower when the drawing waits.
      const int64_t before = processCpuTime();
      draws.push_back(timed([this] { draw(); }));
      work.push_back(processCpuTime() - before);
      if (arguments_.size() > 1) {
        if (!bare) {
          // Its first drawing, which readies the driver for this window, is left out, as the game's was.
          bare.emplace(screen_->width(), screen_->height());
          bare->draw(player_.platform().scene());
        }
        bareDraws.push_back(bare->draw(player_.platform().scene()));
      }
    }
    printPercentiles("step_us", std::move(steps));
    printPercentiles("draw_us", std::move(draws));
    printPercentiles("draw_work_us", std::move(work));
    if (bare) printPercentiles("bare_draw_us", std::move(bareDraws));
  }

  // Runs the command, then frames until the root shows the screen, and draws that frame.
  void entry() {
    constexpr int patience = 120;
    const std::string label = word(0);
    // The clock starts before the command and stops after the draw, so the time covers the command
    // itself, the frames until the label appears and the finished picture.
    const auto start = Clock::now();
    // In "entry home tap x" the label is "home", the command is "tap" and its one argument is "x".
    // The inner run checks the argument count for itself.
    Command(player_, screen_, arguments_.subspan(2)).run(word(1));
    for (int frames = 0; player_.game().root.label() != label; ++frames, player_.runFrame()) {
      if (frames > patience)
        throw Failure(fmt::format("expected to arrive at {}, found {}", label, player_.game().root.label()));
    }
    draw();
    fmt::print("entry_us {} {}\n", label, microsecondsSince(start));
  }

  // Draws the frame shown, and says how long it has been since the process started.
  void launched() {
    draw();
    fmt::print("launch_us {}\n", microsecondsSince(processStart));
  }

  // Runs frames at the game's pace for some seconds of the clock on the wall, as a window would, and says how much
  // of a core the whole process used meanwhile.
  void idle(int64_t seconds) {
    const auto start = Clock::now();
    const int64_t cpuBefore = cpuTime();
    FrameClock clock(start);
    while (Clock::now() - start < std::chrono::seconds(seconds)) {
      // Wakes for the next frame or the end of the period, whichever is sooner, so a late frame
      // cannot stretch the measurement.
      std::this_thread::sleep_until(std::min(clock.nextFrame(), start + std::chrono::seconds(seconds)));
      // More than one frame may be due after a late wake; each is run, and drawn as well while the
      // game is in the foreground.
      for (int64_t due = clock.takeDueFrames(Clock::now()); due > 0; --due) {
        player_.runFrame();
        if (player_.platform().inForeground()) draw();
      }
    }
    // Both figures are in microseconds: 150,000 of processor time over 1,000,000 of wall time
    // prints 15.00. Several busy threads can take it above 100.
    const double share = static_cast<double>(cpuTime() - cpuBefore) / static_cast<double>(microsecondsSince(start));
    fmt::print("cpu_percent {:.2f}\n", 100 * share);
  }

  Player& player_;
  LazyScreen& screen_;
  std::span<const Word> arguments_;
};

}  // namespace

// The line must hold at least one word, as front and subspan(1) rely on it; Runner::passes skips
// blank lines for that reason.
void runCommand(Player& player, LazyScreen& screen, const std::vector<Word>& line) {
  Command(player, screen, std::span(line).subspan(1)).run(line.front().text);
  // Looked at once the command has returned, so a command that throws reports its own failure
  // instead. Only the first typo found is named.
  for (const Stage* stage : {&player.platform().stage, &player.platform().system}) {
    if (!stage->typos().empty())
      throw Failure(fmt::format("expected no typos, found that {}", *stage->typos().begin()));
  }
}

}  // namespace solvane::drive
