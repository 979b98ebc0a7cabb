// What a fight's step shows on every frame is found by name once, and held from frame to frame.
#pragma once

#include <string>
#include <tuple>

#include "app/figure.h"

namespace solvane {

// A clip found by its path from the root, such as "myui.feverbar.barx", and looked for again only once it has left
// the stage: at the next entry to the screen, or when its parent's frame no longer places it.
class Held {
public:
  Held() = default;
  explicit Held(std::string path) : path_(std::move(path)) {}

  const Clip& in(const Clip& root) {
    if (!clip_) clip_ = root.at(path_);
    return clip_;
  }

private:
  std::string path_;
  Clip clip_;
};

// A text that a step fills on every frame with values of these types. It is filled again only when they change, or
// when the text is a new one or has been written to since.
template <class... Values>
class LiveText {
public:
  template <class... Given>
  void show(const Clip& text, int64_t form, const Given&... values) {
    Shown next{form, Values(values)...};
    if (text.node() == filled_.node() && next == shown_ && text.text() == written_) return;
    text.setForm(form, values...);
    filled_ = text;
    shown_ = std::move(next);
    written_ = text.text();
  }

private:
  using Shown = std::tuple<int64_t, Values...>;
  Clip filled_;
  Shown shown_;
  std::string written_;
};

}  // namespace solvane
