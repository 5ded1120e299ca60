// The lines of a list box, top line first: index 0 is the top line, as every reader sees it (scripts, the
// state dump, snapshots, the GUI). The alarm list grows at its top without limit, so adding a line at the
// top costs the same at 10 lines and at 100,000, and so does copying the list.
//
// Storage: the lines are kept oldest first in a log shared by copies of the list; a list is the first
// `count_` lines of its log. Adding at the top appends to the log, which leaves every other copy (the
// shorter prefix it holds) as it was. A list that changes in any other way (cleared, assigned, a line
// added at the bottom) or that adds to a log another copy has already extended gets a log of its own,
// with a new generation.
//
// Generation: a process-wide number that changes whenever the lines change other than by lines added at
// the top. Two states of lists with the same generation differ only by lines added at the top of the
// shorter one, so a view that remembers the generation and the count it shows can add just the new top
// lines. Copies share one log on one thread: the list is not for use across threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace oxa {

class ListLines {
 public:
  using value_type = std::string;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using const_reference = const std::string&;
  using reference = const_reference;
  // Top line first.
  using const_iterator = std::reverse_iterator<std::deque<std::string>::const_iterator>;
  using iterator = const_iterator;
  // Bottom (oldest) line first.
  using const_reverse_iterator = std::deque<std::string>::const_iterator;
  using reverse_iterator = const_reverse_iterator;

  ListLines() = default;
  ListLines(std::initializer_list<std::string> topFirst) { Assign(topFirst.begin(), topFirst.end()); }
  explicit ListLines(const std::vector<std::string>& topFirst) { Assign(topFirst.begin(), topFirst.end()); }
  // A copy shares the log; it is a list of its own with a generation of its own, since the two may
  // later grow apart at their tops.
  ListLines(const ListLines& other) : log_(other.log_), count_(other.count_) { Renumber(); }
  ListLines& operator=(const ListLines& other) {
    if (this != &other) {
      log_ = other.log_;
      count_ = other.count_;
      Renumber();
    }
    return *this;
  }
  // A move hands the lines over with their generation; the source is left empty.
  ListLines(ListLines&& other) noexcept
      : log_(std::move(other.log_)), count_(other.count_), generation_(other.generation_) {
    other.count_ = 0;
    other.generation_ = 0;
  }
  ListLines& operator=(ListLines&& other) noexcept {
    if (this != &other) {
      log_ = std::move(other.log_);
      count_ = other.count_;
      generation_ = other.generation_;
      other.count_ = 0;
      other.generation_ = 0;
    }
    return *this;
  }
  ListLines& operator=(std::initializer_list<std::string> topFirst) {
    Assign(topFirst.begin(), topFirst.end());
    return *this;
  }

  // The lines top first, as a vector (the snapshot's and the state dump's form).
  operator std::vector<std::string>() const { return std::vector<std::string>(begin(), end()); }

  size_type size() const { return count_; }
  bool empty() const { return count_ == 0; }
  // Line `index` counted from the top, 0 <= index < size().
  const std::string& operator[](size_type index) const { return (*log_)[count_ - 1 - index]; }
  const std::string& front() const { return (*log_)[count_ - 1]; }  // the top line
  const std::string& back() const { return (*log_)[0]; }            // the bottom line

  const_iterator begin() const { return const_iterator(Lines().begin() + Offset(count_)); }
  const_iterator end() const { return const_iterator(Lines().begin()); }
  const_reverse_iterator rbegin() const { return Lines().begin(); }
  const_reverse_iterator rend() const { return Lines().begin() + Offset(count_); }

  // Adds `line` at the top, in constant time (amortised).
  void push_front(std::string line);
  // Adds `line` at the bottom.
  void push_back(std::string line);
  void clear();

  // See the file comment; 0 for a list that has never held a line.
  std::uint64_t generation() const { return generation_; }

  friend bool operator==(const ListLines& a, const ListLines& b);
  friend bool operator==(const ListLines& a, const std::vector<std::string>& topFirst);

 private:
  using Log = std::deque<std::string>;  // oldest line first

  static difference_type Offset(size_type n) { return static_cast<difference_type>(n); }
  const Log& Lines() const;
  template <class It>
  void Assign(It topFirstBegin, It topFirstEnd) {
    auto log = std::make_shared<ListLines::Log>();
    for (It it = topFirstBegin; it != topFirstEnd; ++it) log->push_front(*it);
    count_ = log->size();
    log_ = std::move(log);
    Renumber();
  }
  // Gives this list a log that no other copy extends or shares: the first count_ lines of the present one.
  void Detach();
  void Renumber();

  std::shared_ptr<ListLines::Log> log_;  // null while the list has never held a line
  size_type count_ = 0;                  // lines of the log that this list holds, <= log_->size()
  std::uint64_t generation_ = 0;
};

}  // namespace oxa
