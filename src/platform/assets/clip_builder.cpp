/*
 * Turns one written clip into its definition in two phases. Reading walks down the elements,
 * handing what surrounds an element on to its children, while placements, labels, actions and pose
 * keys pile up in the builder. What depends on the whole clip follows in a fixed order: the clips
 * built by the crew are put in, the length is settled, the deferred checks run, the groups get
 * their tracks, and the frames get their layouts. A mistake is pinned to the innermost element
 * being read, in the file which that element comes from.
 */
#include "platform/assets/clip_builder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <span>

#include <fmt/core.h>

#include "platform/assets/asset_error.h"
#include "platform/assets/placement_reader.h"
#include "platform/strings.h"

namespace solvane {
namespace {

// The order of the steps counts: pass 2 inside pass 1 leads to another value than pass 1 inside
// pass 2.
Slot mix(Slot seed, std::size_t value) { return (seed ^ value) * 0x9E3779B97F4A7C15 + (seed >> 29) + 1; }

// What a placement reads itself, so that an argument of one of these names never reaches the clip it places.
constexpr std::array<std::string_view, 22> placementsOwn{
    "name", "x",     "y",     "r",    "scale", "sx",     "sy",      "alpha", "hidden", "keep",    "enter",
    "wave", "drift", "blend", "tint", "crop",  "frames", "through", "top",   "on",     "presses", "rides"};

// A parameter named like one of them would stay at its default, whatever a placement says.
void refusePlacementsOwn(const Element& param) {
  // Each attribute of a <param> declares one parameter of that name, so the names are checked here
  // and the values are left alone.
  for (pugi::xml_attribute attribute : param.node().attributes()) {
    if (std::ranges::find(placementsOwn, std::string_view(attribute.name())) == placementsOwn.end()) continue;
    throw Mistake(fmt::format("a parameter may not be called \"{}\": a placement reads that itself", attribute.name()));
  }
}

// What the elements around an element mean for it.
struct Surroundings {
  // Switched on the way into an include, so that a mistake in there is reported against the
  // included file.
  const XmlFile* file;
  FrameSet frames;
  Slot path = 0;  // tells apart the passes of a repeat and the uses of an include
  // The slot of the nearest group around, or of the one that "on" names; 0 outside any group.
  Slot group = 0;
  // Once set, these hold for everything deeper down: a placement can add them but not take them
  // away.
  bool through = false, onTop = false;
  int runOffset = 0;  // inside a <run>, the frames before it
  int depth = 0;      // of includes
};

// For each group id, the properties that a <pose> or a key of a <run> gives it.
using Stance = std::map<std::string, NamedValues>;

struct StanceKey {
  int frame;
  Ease ease;
  Stance stance;
};

// Serves for a single clip: its members gather the state of that clip, and build moves the
// definition out at the end.
class Builder {
public:
  explicit Builder(ClipLibrary& library) : library_(library), sharing_(library.crew().onShift()) {}

  std::unique_ptr<ClipDef> build(const ClipSource& source, const Scope& parameters) try {
    Element element(source.node, parameters);
    clip_->id = element.required("id");
    clip_->stopped = element.flag("stopped");
    clip_->scatter = element.flag("scatter");
    clip_->button = element.flag("button");
    clip_->through = element.flag("through");
    if (const auto held = element.optional("held")) clip_->heldFrame = toFrame(*held);
    const auto length = element.optional("frames");
    // Refuses the attributes not read by now, which is why the length is read up here although it
    // is used after the children.
    element.finish();

    readChildren(source.node, parameters, {.file = source.file});
    if (!sharedOut_.empty()) placeSharedOut();
    // A clip may be longer than its last mentioned frame, but not shorter. With a key at frame 12,
    // frames="10" is refused, frames="20" gives 20 frames, and no length at all gives 12.
    if (length && toFrame(*length) < lastFrame_) {
      throw Mistake(fmt::format("the clip has {} frames but mentions frame {}", *length, lastFrame_));
    }
    clip_->frames.resize(static_cast<std::size_t>(length ? toFrame(*length) : lastFrame_));
    if (clip_->heldFrame > clip_->frameCount()) {
      throw Mistake(fmt::format("the clip is held on frame {}, which it does not have", clip_->heldFrame));
    }
    // These need all labels and groups and the final length. They also set the jumps, so they have
    // to run before the frames are laid out.
    for (const auto& check : finalChecks_) check();
    // Goes before the layout, which looks at the finished keys to tell whether a placement zooms.
    animateGroups();
    layOutFrames();
    return std::move(clip_);
  } catch (const Mistake& mistake) {
    source.file->fail(source.node, mistake.what());
  }

private:
  void readChildren(pugi::xml_node parent, const Scope& scope, const Surroundings& around) {
    for (pugi::xml_node node : parent.children()) {
      try {
        Element element(node, scope);
        // An element that does not apply is skipped with all its children, and its other
        // attributes are not checked either.
        if (element.applies()) read(element, around);
      } catch (const Mistake& mistake) {
        around.file->fail(node, mistake.what());
      }
    }
  }

  void read(Element& element, const Surroundings& around) {
    const std::string_view tag = element.tag();
    // Returns before the check for leftover attributes, since the names in a <param> are free.
    if (tag == "param") return refusePlacementsOwn(element);
    // The children of a group pass through here too, and its keys among them were already taken by
    // readKeys along with the group itself.
    if (tag == "key" && isPlacement(element.node().parent().name())) return;
    if (isPlacement(tag)) {
      readPlacement(element, around);
    } else if (tag == "repeat" || tag == "each-frame") {
      readRepeat(element, around);
    } else if (tag == "with") {
      readWith(element, around);
    } else if (tag == "frame") {
      readFrame(element, around);
    } else if (tag == "run") {
      readRun(element, around);
    } else if (tag == "pose") {
      // The id has to be read before the stance, which takes every attribute still unread for the
      // id of a group.
      const std::string id = element.required("id");
      // The stance is read before the entry is made or replaced, so a pose can build on an earlier
      // one of its own id but not on itself.
      poses_[id] = readStance(element, around);
    } else if (tag == "key") {
      // Inside a run the frames count from its start: in a run over 11-20 the offset is 10, and
      // at="3" means frame 13. As for a pose, "at" and the ease must be read before the stance.
      const int frame = mention(around.runOffset + toFrame(element.required("at")));
      const Ease ease = element.ease();
      stanceKeys_.push_back({frame, ease, readStance(element, around)});
    } else {
      throw Mistake(tag.empty() ? "stray text" : fmt::format("there is no such element as <{}>", tag));
    }
    element.finish();
  }

  // The surroundings are a copy, so what is changed here reaches the children of this element but
  // not its siblings.
  void readPlacement(Element& element, Surroundings around) {
    if (const auto frames = element.optional("frames")) {
      // The whole span counts towards the length of the clip, even where the surroundings cut it.
      // "5-20" inside "1-10" is shown on frames 5 to 10, yet the clip must have 20. A run's offset
      // is not added.
      mention(FrameSet(*frames).lastMentioned());
      around.frames = FrameSet(*frames).within(around.frames);
    }
    around.path = mix(around.path, element.node().hash_value());
    around.through |= element.flag("through");
    around.onTop |= element.flag("top");
    // Finds only groups placed before this element, and takes the place of the enclosing group.
    if (const auto id = element.optional("on")) around.group = groupNamed(*id).slot;

    Placement placed{.slot = around.path, .group = around.group, .through = around.through, .onTop = around.onTop};
    if (element.tag() == "group") placed.button = element.flag("button");
    if (const auto path = element.optional("presses")) placed.presses = std::make_unique<const std::string>(*path);
    if (const auto path = element.optional("rides")) placed.rides = std::make_unique<const std::string>(*path);
    readAppearance(library_, element, placed);
    readKeys(element, *around.file, placed);
    if (!placed.keys.empty()) mention(placed.keys.back().frame);
    if (sharing_ && element.tag() == "place") {
      PlaceRequest request = readPlaceRequest(element);
      // Must come before the next line moves the id and the arguments away. It also throws for an
      // unknown clip or parameter here, where the element at fault is at hand.
      const std::string key = library_.keyOf(request.id, request.arguments);
      const std::size_t job = library_.crew().add(key, std::move(request.id), std::move(request.arguments));
      // The placement is remembered by the index that it is about to get; placeSharedOut fills it
      // in later.
      sharedOut_.push_back({clip_->placements.size(), job, std::move(request.start), element.node(), around.file});
      // Null holds the place, so that the placements keep the order of the file. It already counts
      // as a clip and not as a group, so the method ends below without looking for children.
      placed.content = static_cast<const ClipDef*>(nullptr);
    } else if (!readContent(library_, element, placed)) {
      // Leaves before anything is added, so that the two lists below stay in step.
      return;
    }

    // The groups and the layouts keep the addresses of placements, so the container must not move
    // its elements as it grows.
    Placement& kept = clip_->placements.emplace_back(std::move(placed));
    // Runs parallel to the placements: layOutFrames looks up the frames of a placement by its
    // index.
    framesOf_.push_back(around.frames);
    clip_->names.insert(kept.names.begin(), kept.names.end());
    if (!std::holds_alternative<Group>(kept.content)) return;

    around.group = kept.slot;
    // Passes of a repeat can give several groups the same id. "on" takes the latest of them, while
    // a pose moves them all.
    if (const auto id = element.optional("id")) groups_[*id].push_back(&kept);
    if (element.tag() == "include") return readInclude(element, around);
    readChildren(element.node(), element.scope(), around);
  }

  void readInclude(Element& element, Surroundings around) {
    constexpr int deepest = 16;
    // Sixteen includes inside one another pass; the seventeenth is taken for a circle, which would
    // otherwise recurse without end.
    if (++around.depth > deepest) throw Mistake("the clip includes itself");
    const ClipSource& included = library_.source(element.required("use"));
    // There is no outer scope, so the included clip sees its own parameters and not the values
    // around the include. "use" is read first, as the rest are the arguments.
    const Scope parameters(included.parameters(element.rest()));
    around.file = included.file;
    readChildren(included.node, parameters, around);
  }

  void readRepeat(Element& element, const Surroundings& around) {
    const bool eachFrame = element.tag() == "each-frame";
    const int firstFrame = eachFrame ? toFrame(element.optional("first").value_or("1")) : 0;
    const std::string counter = element.optional("for").value_or("i");
    int pass = 0;
    for (NamedValues& values : passesOf(element)) {
      Scope scope(std::move(values), &element.scope());
      // The counter starts at 1.
      scope.define(counter, std::to_string(++pass));
      Surroundings inside = around;
      if (eachFrame) {
        // Pass by pass one frame further: first="5" with three passes covers frames 5, 6 and 7.
        // The path stays as it is, so an element keeps its slot from frame to frame.
        inside.frames = FrameSet(mention(firstFrame + pass - 1)).within(around.frames);
      } else {
        // These passes stand side by side on the same frames, so each needs a path of its own.
        inside.path = mix(around.path, static_cast<std::size_t>(pass));
      }
      readChildren(element.node(), scope, inside);
    }
  }

  // "in" goes before "table", and "table" before "count". One that is passed over stays unread,
  // and the check for leftover attributes then refuses it.
  std::vector<NamedValues> passesOf(Element& element) const {
    std::vector<NamedValues> passes;
    if (const auto list = element.optional("in")) {
      const std::string name = element.optional("as").value_or("item");
      for (std::string_view word : words(*list)) passes.push_back({{name, std::string(word)}});
    } else if (const auto name = element.optional("table")) {
      const Table& table = library_.table(*name);
      const NamedValues conditions = toPairs(element.text("where"), '=');
      // Rows count from 1 here and from 0 in the table. Numbers past the end are dropped, so an
      // empty table gives no passes.
      for (int number : FrameSet(element.optional("rows").value_or("1-")).list(static_cast<int>(table.size()))) {
        const auto row = static_cast<std::size_t>(number - 1);
        // Compares text, not numbers: "3" does not match "3.0". Without conditions every listed
        // row passes.
        const auto holds = [&](const auto& condition) { return table.text(row, condition.first) == condition.second; };
        if (std::ranges::all_of(conditions, holds)) passes.push_back(valuesOf(table, row));
      }
    } else if (const std::string count = element.required("count"); count != "0") {
      // toFrame refuses fractions and anything below 1, hence the separate test for "0". These
      // passes carry no values besides the counter.
      passes.resize(static_cast<std::size_t>(toFrame(count)));
    }
    return passes;
  }

  static NamedValues valuesOf(const Table& table, std::size_t row) {
    NamedValues values;
    // The number of values gathered so far is the index of the current column, as the cell is
    // fetched before the list grows.
    for (const std::string& column : table.columns()) values.emplace_back(column, table.cells(row)[values.size()]);
    return values;
  }

  void readWith(Element& element, const Surroundings& around) {
    NamedValues values;
    if (const auto name = element.optional("table")) {
      const Table& table = library_.table(*name);
      values = valuesOf(table, table.rowOf(element.required("row")));
    }
    // The table and the row are read by now and do not turn up here. Without a table, "row" is a
    // value like any other.
    std::ranges::move(element.rest(), std::back_inserter(values));
    readChildren(element.node(), Scope(std::move(values), &element.scope()), around);
  }

  void readFrame(Element& element, const Surroundings& around) {
    const FrameSet frames(element.required("at"));
    // An open span counts with its start alone: "3 7-9" gives 3, 7, 8 and 9, but "5-" just 5.
    for (int number : frames.list(frames.lastMentioned())) {
      // With more than one frame the second use of the same label is refused.
      if (const auto label = element.optional("label")) addLabel(*label, around.runOffset + number);
      readAction(element, around.runOffset + number, *around.file);
    }
  }

  void readRun(Element& element, Surroundings around) {
    const FrameSet frames(element.required("frames"));
    // The label marks the first frame of the run, while the action falls on its last.
    if (const auto label = element.optional("label")) addLabel(*label, frames.first());
    readAction(element, frames.lastMentioned(), *around.file);

    const std::size_t firstKey = stanceKeys_.size();
    // Replaces an outer offset instead of adding to it, since the frames of a run count from the
    // start of the clip.
    around.runOffset = frames.first() - 1;
    readChildren(element.node(), element.scope(), around);
    if (stanceKeys_.size() == firstKey) return;
    // Covers what the children have just added, so that the keys of earlier runs stay untouched.
    // The insertion below can move the whole vector, after which this span is no longer valid.
    const auto keys = std::span(stanceKeys_).subspan(firstKey);
    std::ranges::stable_sort(keys, {}, &StanceKey::frame);
    if (keys.back().frame > frames.lastMentioned()) throw Mistake("a key lies after the end of the run");
    // A run opens in its own first pose, whatever stands before it on the timeline.
    StanceKey opening{frames.first(), Ease::step, keys.front().stance};
    // Goes in ahead of the run's own keys, so that it stays first among equals when the timeline
    // is sorted. In a run over 11-20 whose first key is at 5, the pose of frame 15 thus holds from
    // frame 11.
    stanceKeys_.insert(stanceKeys_.begin() + static_cast<std::ptrdiff_t>(firstKey), std::move(opening));
  }

  Stance readStance(Element& element, const Surroundings& around) {
    Stance stance;
    const std::string bases = element.text("pose");
    // The words are views into the string above, which therefore has a name of its own.
    for (std::string_view base : words(bases)) {
      const auto found = poses_.find(base);
      if (found == poses_.end()) throw Mistake(fmt::format("no pose \"{}\" comes before this", base));
      // Properties are appended, and offset lets the last one win: a base with "x:10 y:5" and then
      // "x:20" end up as x 20 and y 5.
      for (const auto& [id, properties] : found->second) std::ranges::copy(properties, std::back_inserter(stance[id]));
    }
    for (const auto& [id, text] : element.rest()) {
      // Thrown away afterwards: it is there to refuse an unknown property or a bad number while
      // the element is being read.
      Pose trial;
      for (auto& property : toPairs(text, ':')) {
        setProperty(trial, property.first, toNumber(property.second));
        stance[id].push_back(std::move(property));
      }
      // The group may stand further down in the file, so its existence is checked at the end, with
      // a copy of the id.
      checkAtEnd(element, *around.file, [this, group = id] { groupNamed(group); });
    }
    return stance;
  }

  void addLabel(const std::string& label, int frame) {
    if (!clip_->labels.emplace(label, mention(frame)).second) {
      throw Mistake(fmt::format("the label \"{}\" is used twice", label));
    }
  }

  // Several elements can add to the same frame: orders pile up, a later sound or cue replaces an
  // earlier one, and a stop stays. If one element has both "hold" and "play", the latter decides,
  // as it is read second.
  void readAction(Element& element, int frame, const XmlFile& file) {
    Action& action = clip_->actions[mention(frame)];
    for (const bool plays : {false, true}) {
      for (auto& [path, target] : toPairs(element.text(plays ? "start" : "show"), '=')) {
        action.orders.push_back({std::move(path), std::move(target), plays});
      }
      if (const auto target = element.optional(plays ? "play" : "hold")) {
        action.jumpPlays = plays;
        checkAtEnd(element, file, [this, frame, to = *target] { addJump(frame, to); });
      }
    }
    action.sound = element.optional("sound").value_or(action.sound);
    action.cue = element.optional("cue").value_or(action.cue);
    action.stops |= element.flag("stop");
  }

  void addJump(int from, const std::string& target) {
    const int to = frameNamed(*clip_, target);
    // Follows the jumps already set, with 0 for none. Given 10 to 5 and 5 to 3, a jump from 3 to
    // 10 meets 10, 5 and then 3, and is refused. As every jump passes this test, the walk comes to
    // an end.
    for (int frame = to; frame != 0; frame = clip_->actions[frame].jumpTo) {
      if (frame == from) throw Mistake("this jump leads straight back to its own frame");
    }
    clip_->actions[from].jumpTo = to;
  }

  // For what can be judged only once the whole clip has been read.
  void checkAtEnd(const Element& element, const XmlFile& file, std::function<void()> check) {
    // Keeps the element and its file, because by the time the check runs the handler in
    // readChildren is long past and build would blame the whole clip.
    finalChecks_.emplace_back([node = element.node(), &file, check = std::move(check)] {
      try {
        check();
      } catch (const Mistake& mistake) {
        file.fail(node, mistake.what());
      }
    });
  }

  const Placement& groupNamed(const std::string& id) const {
    const auto found = groups_.find(id);
    if (found == groups_.end()) throw Mistake(fmt::format("there is no group \"{}\" to go by", id));
    return *found->second.back();
  }

  // Every frame that has to exist goes through here, and the highest decides the length of a clip
  // that states none.
  int mention(int frame) {
    lastFrame_ = std::max(lastFrame_, frame);
    return frame;
  }

  // Fills in the clips that the crew built, in the order of the file, as if each had been built where it stands.
  void placeSharedOut() {
    BuildCrew& crew = library_.crew();
    std::vector<std::size_t> jobs;
    // All jobs are handed to finish together, before the first result is asked for.
    for (const SharedOut& shared : sharedOut_) jobs.push_back(shared.job);
    crew.finish(jobs);
    for (const SharedOut& shared : sharedOut_) {
      try {
        placeClip(crew.result(shared.job), shared.start, clip_->placements[shared.placement]);
      } catch (const Mistake& mistake) {
        shared.file->fail(shared.node, mistake.what());
      }
    }
  }

  // Gives each group that the runs move its own track of keys.
  void animateGroups() {
    // Runs may stand in any order in the file. Keys on the same frame keep their order, so the
    // opening key of a run stays ahead of its first written one.
    std::ranges::stable_sort(stanceKeys_, {}, &StanceKey::frame);
    for (const auto& [id, groups] : groups_) {
      const auto moves = [&id = id](const StanceKey& key) { return key.stance.contains(id); };
      if (std::ranges::none_of(stanceKeys_, moves)) continue;
      for (Placement* group : groups) {
        // Replaces the keys that the group had of its own. A key that does not name the group
        // sends it back to its rest pose: at x 100, "x:20" takes it to 120, and the next key
        // without it back to 100.
        group->keys = {{1, Ease::step, group->pose}};
        for (const StanceKey& key : stanceKeys_) {
          group->keys.push_back(
              {key.frame, key.ease, moves(key) ? offset(group->pose, key.stance.at(id)) : group->pose});
        }
        dropStillKeys(group->keys);
      }
    }
  }

  // Every group has a key wherever any group has one. Those that a group holds still through change nothing but the
  // time that it takes to find its pose on a frame.
  static void dropStillKeys(std::vector<Key>& keys) {
    const auto same = [](const Pose& a, const Pose& b) {
      return std::ranges::all_of(std::array{&Pose::x, &Pose::y, &Pose::r, &Pose::sx, &Pose::sy, &Pose::alpha},
                                 [&](double Pose::*property) {
                                   // Compares bits, so 0 and -0 count as different. A property
                                   // missing from the list above would not keep its key from being
                                   // dropped.
                                   return std::bit_cast<uint64_t>(a.*property) == std::bit_cast<uint64_t>(b.*property);
                                 });
    };
    std::vector<Key> kept;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      // Looks at the original neighbours, so both ends of a still stretch remain: of the poses A A
      // A A B the second and third go.
      const bool still =
          i > 0 && i + 1 < keys.size() && same(keys[i - 1].pose, keys[i].pose) && same(keys[i].pose, keys[i + 1].pose);
      if (!still) kept.push_back(keys[i]);
    }
    keys = std::move(kept);
  }

  static Pose offset(const Pose& rest, const NamedValues& properties) {
    // Position and rotation are added to the rest pose, while scale and alpha replace it. From x
    // 100 and alpha 0.5, "x:-20 alpha:1" gives x 80 and alpha 1.
    Pose by{0, 0, 0, rest.sx, rest.sy, rest.alpha};
    for (const auto& [property, value] : properties) setProperty(by, property, toNumber(value));
    return {rest.x + by.x, rest.y + by.y, rest.r + by.r, by.sx, by.sy, by.alpha};
  }

  void layOutFrames() {
    std::vector<Layout> layouts(clip_->frames.size());
    for (std::size_t i = 0; i < clip_->placements.size(); ++i) {
      Placement& placed = clip_->placements[i];
      placed.zooms = std::ranges::any_of(placed.keys, [&](const Key& key) {
        return key.pose.sx != placed.keys.front().pose.sx || key.pose.sy != placed.keys.front().pose.sy;
      });
      for (int frame : framesOf_[i].list(clip_->frameCount())) {
        // Placements are visited in order, so each layout lists them in the order of the file.
        layouts[static_cast<std::size_t>(frame - 1)].push_back(&placed);
      }
    }
    for (std::size_t i = 0; i < layouts.size(); ++i) {
      // Neighbouring frames that show the same placements share one layout. As frames point to it,
      // adding further layouts must not move the earlier ones.
      if (clip_->layouts.empty() || clip_->layouts.back() != layouts[i])
        clip_->layouts.push_back(std::move(layouts[i]));
      clip_->frames[i].layout = &clip_->layouts.back();
    }
    for (const auto& [frame, action] : clip_->actions) {
      // Points into the actions of the clip, so none may be added or removed from here on.
      clip_->frames[static_cast<std::size_t>(frame - 1)].action = &action;
    }
    clip_->holdsClips = std::ranges::any_of(clip_->placements, [](const Placement& placed) {
      return std::holds_alternative<const ClipDef*>(placed.content);
    });
    clip_->prepareFrames();
  }

  // A <place> whose clip the crew builds.
  struct SharedOut {
    std::size_t placement, job;
    std::string start;
    pugi::xml_node node;
    const XmlFile* file;
  };

  ClipLibrary& library_;
  bool sharing_;  // the clips that it places are built by the crew
  std::vector<SharedOut> sharedOut_;
  std::unique_ptr<ClipDef> clip_ = std::make_unique<ClipDef>();
  std::vector<FrameSet> framesOf_;  // of each placement
  std::map<std::string, std::vector<Placement*>> groups_;
  std::map<std::string, Stance, std::less<>> poses_;
  std::vector<StanceKey> stanceKeys_;
  std::vector<std::function<void()>> finalChecks_;
  int lastFrame_ = 1;
};

}  // namespace

std::unique_ptr<ClipDef> buildClip(ClipLibrary& library, const ClipSource& source, const Scope& parameters) {
  return Builder(library).build(source, parameters);
}

}  // namespace solvane
