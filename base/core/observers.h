// Listeners of one event of the simulator (a completed tick, a dispatched input), any number of them:
// script playback, a recorder, trend windows, an instructor's window.
//
// Listeners are called in the order they were added. A listener may add or remove listeners while it is
// called: one added then is first called at the next notification, one removed then is not called again.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace oxa {

template <class... Args>
class Observers {
 public:
  using Handler = std::function<void(Args...)>;
  // Identifies a listener for Remove; never 0.
  using Token = std::size_t;

  Token Add(Handler handler) {
    entries_.push_back({++lastToken_, std::make_unique<Handler>(std::move(handler)), false});
    return lastToken_;
  }
  void Remove(Token token) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->token != token || it->removed) continue;
      if (depth_ > 0) {
        // Called from a listener: the entry goes once every notification has returned, so that the
        // handler running now stays alive.
        it->removed = true;
        pendingErase_ = true;
      } else {
        entries_.erase(it);
      }
      return;
    }
  }
  bool Empty() const {
    for (const Entry& entry : entries_) {
      if (!entry.removed) return false;
    }
    return true;
  }

  void Notify(Args... args) const {
    // Listeners added meanwhile have later tokens and sit after `last`; removed ones are skipped. By
    // index: a listener may add one, which can move the entries (not the handlers).
    const Token last = lastToken_;
    const Running running(*this);
    for (std::size_t i = 0; i < entries_.size() && entries_[i].token <= last; ++i) {
      if (entries_[i].removed) continue;
      Handler& handler = *entries_[i].handler;
      handler(args...);
    }
  }

 private:
  // One notification running, also when a listener throws: the last one to return erases the entries
  // removed meanwhile.
  struct Running {
    explicit Running(const Observers& o) : observers(o) { ++observers.depth_; }
    ~Running() {
      if (--observers.depth_ == 0 && observers.pendingErase_) {
        observers.pendingErase_ = false;
        std::erase_if(observers.entries_, [](const Entry& entry) { return entry.removed; });
      }
    }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
    const Observers& observers;
  };
  struct Entry {
    Token token;
    std::unique_ptr<Handler> handler;
    bool removed;
  };
  mutable std::vector<Entry> entries_;  // in token order
  Token lastToken_ = 0;
  mutable int depth_ = 0;  // notifications running
  mutable bool pendingErase_ = false;
};

// Removes a listener when it goes out of scope.
template <class... Args>
class ScopedObserver {
 public:
  ScopedObserver(Observers<Args...>& observers, typename Observers<Args...>::Handler handler)
      : observers_(&observers), token_(observers.Add(std::move(handler))) {}
  ~ScopedObserver() { observers_->Remove(token_); }
  ScopedObserver(const ScopedObserver&) = delete;
  ScopedObserver& operator=(const ScopedObserver&) = delete;

 private:
  Observers<Args...>* observers_;
  typename Observers<Args...>::Token token_;
};

}  // namespace oxa
