// The game's handle on something placed on the stage: a clip, a text or an area.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <fmt/core.h>

#include "platform/geometry.h"

namespace solvane {

struct Node;

enum class Event { press, release, cancel, enter };

// A handle is cheap to copy and always safe to use: once its object has left the stage, or if there never was one,
// commands do nothing and questions give zero, false or the empty text.
class Clip {
public:
  Clip() = default;
  explicit Clip(Node* node);

  explicit operator bool() const { return node() != nullptr; }

  // A child by its instance name. A name that no frame of this clip places is reported to the stage as a typo.
  Clip operator[](std::string_view name) const;
  // Whether some frame of this clip places a child of that name, for code that serves screens still to come.
  bool places(std::string_view name) const;
  // nth("char", 3) is ["char3"].
  Clip nth(std::string_view stem, int64_t index) const;
  // at("sidebar.blink") is ["sidebar"]["blink"].
  Clip at(std::string_view path) const;
  Clip parent() const;

  // Frames count from 1, and a number that names no frame means frame 1. Going to a frame runs its action at once,
  // except that stopping at the frame already shown only stops.
  int frame() const;
  std::string_view label() const;
  // A count that moves whenever anything on this clip's stage is made or removed, sent to another frame by the code or
  // an action, or started or stopped playing; it stands still while clips only play on. What sets frames that nothing
  // else sets need not set them again while it stands still.
  int64_t stageEdits() const;
  void stopAt(int64_t frame) const;
  void stopAt(std::string_view label) const;
  void playFrom(int64_t frame) const;
  void playFrom(std::string_view label) const;

  // A panel is empty on frame 1 and open on frame 2.
  void open() const { stopAt(2); }
  void close() const { stopAt(1); }

  // Whether it, and all that holds it, is placed and visible.
  bool onShow() const;
  void setVisible(bool visible) const;
  void show() const { setVisible(true); }
  void hide() const { setVisible(false); }

  // In the space of its parent, or of the group that it stands in.
  Point position() const;
  void moveTo(Point position) const;
  double scaleX() const;
  void setScaleX(double scale) const;
  void setScaleY(double scale) const;
  void setRotation(double degrees) const;
  void setTint(Tint tint) const;
  // Whether its pictures are made ahead of the drawing that first shows them, while it is hidden or before it is
  // tinted with `tint`: as it is posed now, and shown. What is drawn stays the same, only sooner ready.
  void foresee(bool ahead, Tint tint = {}) const;

  // By bounding boxes on the stage; hidden clips count.
  Rect bounds() const;
  bool overlaps(const Clip& other) const { return bounds().overlaps(other.bounds()); }

  // Above its siblings, except those that the clip file keeps on top.
  void bringToFront() const;
  // Takes it off the stage until its parent places it anew.
  void remove() const;

  std::string text() const;
  void setText(std::string_view text) const;
  void setTextColour(Colour colour) const;
  // Completes a caption that the clip file writes with slots: `<text>HP:{}</text>` shows "HP:120" after
  // setValues(120). Values are shown as they stand, so braces in a player's name stay braces. A caption of several
  // forms, such as `Won!|Lost by {}`, is completed by setForm with the form's number, from 1. Too few or too many
  // values are reported to the stage as a typo.
  template <class... Values>
  void setValues(const Values&... values) const {
    setForm(1, values...);
  }
  template <class... Values>
  void setForm(int64_t form, const Values&... values) const {
    const std::array<std::string, sizeof...(Values)> texts{asText(values)...};
    fill(form, texts);
  }
  // Sends what the player types to this input field.
  void focus() const;

  // Events bubble up from the child under the finger, or from the field being typed in. A handler is known by its
  // lambda, so a set-up that runs again attaches nothing twice.
  void onPress(auto handler) const { on(Event::press, std::move(handler)); }
  void onRelease(auto handler) const { on(Event::release, std::move(handler)); }
  // The finger that pressed on it was lifted anywhere else, or the lift was lost: what the press showed may go back.
  void onCancel(auto handler) const { on(Event::cancel, std::move(handler)); }
  void onEnter(auto handler) const { on(Event::enter, std::move(handler)); }
  void setTakesTaps(bool takesTaps) const;
  // A button whose release, in some states, does nothing at all, not even a sound: it looks pressed only while
  // `acts` says that a release would act. This is drawing only; its handlers hear the touch as before. The rule
  // holds for all that the clip holds, as its handlers do.
  void pressableWhile(std::function<bool()> acts) const;

  // A per-frame step that ends with this clip. See Steps.
  void addStep(std::string_view name, std::function<void()> step) const;
  void removeStep(std::string_view name) const;

  // For the stage and the tools; null once the object is gone.
  Node* node() const;

private:
  template <class Lambda>
  void on(Event event, Lambda handler) const {
    static_assert(std::is_class_v<Lambda> && !std::is_same_v<Lambda, std::function<void()>>, "pass a lambda");
    attach(event, typeid(Lambda), std::move(handler));
  }
  void attach(Event event, std::type_index identity, std::function<void()> handler) const;
  void goTo(int64_t frame, bool plays) const;
  // As "{}" formats it; texts and whole numbers, which steps write every frame, without the general formatter's
  // detour.
  template <class Value>
  static std::string asText(const Value& value) {
    if constexpr (std::is_convertible_v<const Value&, std::string_view>) {
      return std::string(std::string_view(value));
    } else if constexpr (std::is_integral_v<Value> && !std::is_same_v<Value, bool> && !std::is_same_v<Value, char>) {
      return std::to_string(value);
    } else {
      return fmt::format("{}", value);
    }
  }
  void fill(int64_t form, std::span<const std::string> values) const;
  void goTo(std::string_view label, bool plays) const;

  // The node, and whether it is still there: the stage is used from one thread, so a look at the count will do
  // where a lock would pay for two atomic writes on every use.
  std::weak_ptr<Node> node_;
  Node* raw_ = nullptr;
};

}  // namespace solvane
