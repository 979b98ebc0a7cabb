/*
 * Boots a platform and a game on scripted devices, plays them by paths to clips, and reads their
 * state back as values. A gesture goes from its path through find to a clip, through reach to a
 * point that touches it, and on to the stage or the platform. Here only runFrame ticks the
 * platform, so a script sees the effect of time only after it. The devices and localServices
 * belong to the player, so they outlive each drop and boot.
 */
#include "player.h"

#include <fstream>

#include <fmt/core.h>

#include "platform/clips/node.h"
#include "platform/strings.h"
#include "screens.h"
#include "services/local_route.h"

namespace solvane::drive {

namespace fs = std::filesystem;

namespace {

// Whether `touched` is the clip or lies in it; with `alone`, also that no button in between would take the tap.
bool belongsTo(const Clip& touched, const Clip& clip, bool alone) {
  // Climbs from the touched node to the root. The clip is compared before its handlers are looked
  // at, so its own handlers never count as a button in between.
  for (const Node* node = touched.node(); node; node = node->parent) {
    if (node == clip.node()) return true;
    if (alone && !node->handlers.empty()) return false;
  }
  return false;
}

// What the process holds in memory now, or the most that it has held.
int64_t residentMegabytes(bool peak) {
  std::ifstream status("/proc/self/status");
  const std::string key = peak ? "VmHWM:" : "VmRSS:";
  for (std::string line; std::getline(status, line);) {
    // The kernel writes a line such as "VmRSS:   20480 kB". std::stoll skips the blanks and stops
    // at the unit, so this gives 20480 / 1024 = 20, rounded down. Where there is no such file or
    // line, the answer is 0.
    if (line.starts_with(key)) return std::stoll(line.substr(key.size())) / 1024;
  }
  return 0;
}

}  // namespace

// The header declares scratch_ before folder_, and folder_ may take its path from it, so that
// order must stay.
Player::Player(Assets& assets, const Options& options)
    : localServices(":memory:", services::localServiceOptions(true)),
      dice(options.seed),
      web(options.server, [this](const WebRequest& request) { return services::askLocally(localServices, request); }),
      assets_(assets),
      options_(options),
      folder_(options.dataFolder.empty() ? scratch_.path() : fs::path(options.dataFolder)) {
  boot();
}

Player::~Player() { drop(); }

void Player::boot() {
  platform_ = std::make_unique<Platform>(assets_, Devices{audio, web, browser, dice}, folder_, !options_.noAds);
  game_ = startGame(*platform_);
}

// Leaves game_ and platform_ null, so boot must follow before anything else uses them. The web
// goes first, because its callbacks belong to the game about to be destroyed, and the game goes
// before the platform it was started on. Tune, effect and their counts start afresh, while the
// dice, the browser's page and lastPost stay.
void Player::drop() {
  web.abandon();
  game_.reset();
  platform_.reset();
  audio = {};
}

void Player::restart() {
  drop();
  boot();
}

// The files go while no game is running, between drop and boot. One that does not exist is passed
// over without an error.
void Player::wipe() {
  drop();
  for (const char* file : {"solvanesave", "solvanesave.good", "solvanekey", "solvanetrophies"})
    fs::remove(folder_ / file);
  boot();
}

// The game writes nothing into a folder that it cannot claim, as where a folder stands in place of its lock.
void Player::setWritable(bool writable) {
  const fs::path lock = folder_ / "lock";
  // Removes a lock file or an empty folder alike, so calling this twice with the same value does
  // no harm.
  fs::remove(lock);
  if (!writable) fs::create_directory(lock);
}

// Replies come before the tick, so the game can act on them in the same frame. Frames are counted
// after it: with 3 frames to wait, a silent request posted in the tick of frame 1 runs out at the
// end of frame 3, and its failure is delivered at the start of frame 4.
void Player::runFrame() {
  if (platform_->exitCode()) return;
  web.deliver();
  platform_->tick();
  web.passFrame();
}

Clip Player::find(std::string_view path) const {
  constexpr std::string_view system = "system.";
  const bool inSystem = path.starts_with(system);
  Node* node = (inSystem ? platform_->system : platform_->stage).root().node();
  for (std::string_view name : split(path.substr(inSystem ? system.size() : 0), '.')) {
    // A parked node counts as absent, and so does whatever lies below it.
    node = node && !node->parked ? node->child(name) : nullptr;
  }
  return Clip(node && !node->parked ? node : nullptr);
}

// Tries the middle, and then ever finer grids.
std::optional<Point> Player::reach(const Clip& clip) {
  const Rect box = clip.bounds().clippedTo(stageRect);
  if (!clip.onShow() || box.empty()) return std::nullopt;
  // A clip that takes no taps is still there to be touched: only something in front that takes taps covers it.
  const Stage& stage = *clip.node()->stage;
  // The first round wants a point where the clip itself gets the tap. Only if none is found may
  // the point lie on a button inside the clip.
  for (const bool alone : {true, false}) {
    for (const int cells : {1, 4, 12, 48}) {
      for (int i = 0; i < cells * cells; ++i) {
        const int row = i / cells, column = i % cells;
        // The centre of a grid cell, so never the edge of the box. In a box from 0 to 80, 4 cells
        // give 10, 30, 50 and 70.
        const Point at{box.left + box.width() * (column + 0.5) / cells, box.top + box.height() * (row + 0.5) / cells};
        if (belongsTo(stage.hitTest(at, clip), clip, alone)) return at;
      }
    }
  }
  return std::nullopt;
}

// Returns the stage along with the point, since the clip may stand on the system's stage or on the
// game's.
std::pair<Stage&, Point> Player::aimAt(std::string_view path) const {
  const Clip clip = find(path);
  if (const auto at = reach(clip)) return {*clip.node()->stage, *at};
  const char* found = !clip ? "absent" : !clip.onShow() ? "hidden" : "covered or off stage";
  throw Failure(fmt::format("expected to reach {}, found it {}", path, found));
}

void Player::press(std::string_view path) {
  const auto [stage, at] = aimAt(path);
  stage.press(at);
}

void Player::slide(std::string_view path) { platform().slide(aimAt(path).second); }

// Aims anew, so the clip must still be within reach now, and the point may differ from the one
// pressed.
void Player::release(std::string_view path) {
  const auto [stage, at] = aimAt(path);
  stage.release(at);
}

// Aims once for both halves, so the release still lands if the press moves or hides the clip.
void Player::tap(std::string_view path) {
  const auto [stage, at] = aimAt(path);
  stage.press(at);
  stage.release(at);
}

Value Player::probe(std::string_view name) {
  if (name.starts_with('@')) return probePlatform(name);
  // "figure.char:frame" asks for the property "frame" of the clip "figure.char".
  if (const std::size_t colon = name.find(':'); colon != std::string_view::npos) {
    return probeClip(name.substr(0, colon), name.substr(colon + 1));
  }
  const auto field = findField(game_->rec, name);
  if (!field && outsideItsFamily(name)) return Value{};
  if (!field) throw Failure(fmt::format("expected a field of the record, found {}", name));
  return field->get();
}

Value Player::probeClip(std::string_view path, std::string_view property) const {
  const Clip clip = find(path);
  // Answered ahead of the check for a missing clip, so this property does not end the script with
  // that Failure.
  if (property == "visible") return int64_t{clip.onShow() ? 1 : 0};
  if (!clip) throw Failure(fmt::format("expected {} to be placed, found it absent", path));
  if (property == "frame") return int64_t{clip.frame()};
  if (property == "label") return std::string(clip.label());
  if (property == "text") return clip.text();
  if (property == "x") return clip.position().x;
  if (property == "y") return clip.position().y;
  if (property == "scalex") return clip.node()->pose.sx;
  if (property == "scaley") return clip.node()->pose.sy;
  // Not clipped to the stage, unlike the box in reach, so an edge may lie outside it.
  const Rect box = clip.bounds();
  if (property == "left") return box.left;
  if (property == "top") return box.top;
  if (property == "right") return box.right;
  if (property == "bottom") return box.bottom;
  throw Failure(fmt::format(
      "expected frame, label, text, x, y, scalex, scaley, left, top, right, bottom or visible, found {}", property));
}

Value Player::probePlatform(std::string_view name) {
  // What follows the first dot: "@stored.a.b" gives "a.b". Without a dot, npos + 1 wraps to 0 and
  // the key is the whole name, which is not used then.
  const std::string_view key = name.substr(name.find('.') + 1);
  if (name == "@screen") return std::string(game_->root.label());
  if (name == "@tune") return audio.tune;
  if (name == "@volume") return audio.tuneVolume;
  if (name == "@tunes") return audio.tunesStarted;
  if (name == "@effect") return audio.effect;
  if (name == "@effects") return audio.effectsStarted;
  if (name == "@page") return browser.page;
  if (name == "@memory") return residentMegabytes(false);
  if (name == "@peakmemory") return residentMegabytes(true);
  if (name == "@held") return int64_t{game_->root.node()->stage->heldButton() ? 1 : 0};
  if (name == "@exited") return int64_t{platform_->exitCode().has_value() ? 1 : 0};
  if (name == "@post") return web.lastPost.path;
  if (name.starts_with("@post.")) {
    const Form& form = web.lastPost.form;
    // The first field of that name counts if there are several, and a missing one reads as
    // nothing.
    const auto field = std::ranges::find(form, key, &Form::value_type::first);
    return field == form.end() ? Value() : Value(field->second);
  }
  if (name.starts_with("@stored.")) return platform_->store.onDisk()[std::string(key)];
  throw Failure(fmt::format("expected a probe, found {}", name));
}

}  // namespace solvane::drive
