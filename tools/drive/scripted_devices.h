// Devices that a script can steer and look into.
#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <thread>
#include <utility>

#include "platform/frame_clock.h"
#include "platform/platform.h"

namespace solvane::drive {

class LoadedDice : public Random {
public:
  using Random::Random;

  double fraction() override {
    if (queued.empty()) return pinned ? *pinned : Random::fraction();
    const double next = queued.front();
    queued.pop_front();
    return next;
  }

  std::deque<double> queued;
  std::optional<double> pinned;
};

class NotedAudio : public Audio {
public:
  void playTune(std::string_view name, double volume) override {
    tune = name;
    tuneVolume = volume;
    ++tunesStarted;
  }
  void stopTune() override { tune.clear(); }
  void playEffect(std::string_view name, double /*volume*/) override {
    effect = name;
    ++effectsStarted;
  }

  std::string tune, effect;
  double tuneVolume = 0;
  int64_t tunesStarted = 0, effectsStarted = 0;
};

class NotedBrowser : public Browser {
public:
  void open(const std::string& url) override { page = url; }

  std::string page;
};

// Hands replies over in the order of their requests, and waits for each, so that scripts repeat exactly.
class ScriptedWeb : public Web {
public:
  ScriptedWeb(const std::string& address, LocalRoute local) : server_(connectWeb(address, std::move(local))) {}

  void post(WebRequest request, OnReply onReply) override {
    lastPost = request;
    Exchange& exchange = underWay_.emplace_back(Exchange{std::move(request), std::move(onReply)});
    if (offline) {
      exchange.reply = WebReply{};
    } else if (silent) {
      exchange.framesLeft = unansweredFrames;
    } else if (!cannedReplies.empty()) {
      exchange.reply = std::move(cannedReplies.front());
      cannedReplies.pop_front();
    }
  }

  // Hands over every reply but those that nobody answers, which wait for their time to run out.
  void deliver() override {
    if (underWay_.empty()) return;
    std::deque<Exchange> waiting;
    for (Exchange& exchange : std::exchange(underWay_, {})) {
      if (exchange.framesLeft > 0) {
        waiting.push_back(std::move(exchange));
      } else {
        exchange.onReply(exchange.reply ? *exchange.reply : askServer(std::move(exchange.request)));
      }
    }
    for (Exchange& exchange : waiting) underWay_.push_back(std::move(exchange));
  }

  // A frame of the game has passed: a request left unanswered for 30 s of frames fails in transport.
  void passFrame() {
    for (Exchange& exchange : underWay_) {
      if (exchange.framesLeft > 0 && --exchange.framesLeft == 0) exchange.reply = WebReply{};
    }
  }

  bool busy() const override { return !underWay_.empty(); }
  bool onThisDevice(Server server) const override { return server_->onThisDevice(server); }

  // When the game is dropped: its requests still reach the server, but nobody hears the replies.
  void abandon() {
    for (Exchange& exchange : underWay_) {
      exchange.onReply = [](const WebReply&) {};
      if (exchange.framesLeft > 0) exchange.reply = WebReply{};  // nobody would have answered it
      exchange.framesLeft = 0;
    }
    deliver();
  }

  static constexpr int64_t unansweredFrames = std::chrono::duration_cast<FrameClock::Frames>(unansweredAfter).count();

  bool offline = false, silent = false;
  std::deque<WebReply> cannedReplies;
  WebRequest lastPost{};

private:
  struct Exchange {
    WebRequest request;
    OnReply onReply;
    std::optional<WebReply> reply;
    int64_t framesLeft = 0;  // while nobody answers it
  };

  WebReply askServer(WebRequest request) {
    WebReply answer;
    server_->post(std::move(request), [&](const WebReply& reply) { answer = reply; });
    for (server_->deliver(); server_->busy(); server_->deliver())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return answer;
  }

  std::unique_ptr<Web> server_;
  std::deque<Exchange> underWay_;
};

}  // namespace solvane::drive
