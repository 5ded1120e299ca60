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
    entries_.push_back({++lastToken_, std::make_shared<Handler>(std::move(handler))});
    return lastToken_;
  }
  void Remove(Token token) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->token == token) {
        entries_.erase(it);
        return;
      }
    }
  }
  bool Empty() const { return entries_.empty(); }

  void Notify(Args... args) const {
    // By token, not by position: a listener may change the list while it runs.
    const std::size_t count = entries_.size();
    if (count == 0) return;
    if (count == 1) {
      const std::shared_ptr<Handler> only = entries_.front().handler;  // kept alive while it runs
      (*only)(args...);
      return;
    }
    const Token last = lastToken_;
    Token done = 0;
    for (;;) {
      std::shared_ptr<Handler> next;
      for (const Entry& entry : entries_) {
        if (entry.token > done && entry.token <= last) {
          next = entry.handler;
          done = entry.token;
          break;
        }
      }
      if (!next) return;
      (*next)(args...);
    }
  }

 private:
  struct Entry {
    Token token;
    std::shared_ptr<Handler> handler;
  };
  std::vector<Entry> entries_;  // in token order
  Token lastToken_ = 0;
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
