/*
 * Keeps a list box's lines in a log shared by copies, oldest line first: push_front appends at the
 * log's end, which copies holding a shorter prefix never see. push_back and clear change lines
 * other copies would see, so they first take a log of their own through Detach, or drop it, and
 * draw a new generation.
 */
#include "core/list_lines.h"

#include <algorithm>
#include <atomic>

namespace oxa {

namespace {

std::uint64_t NextGeneration() {
  // Starts at 1, so a generation drawn here is never 0.
  static std::atomic<std::uint64_t> last{0};
  return ++last;
}

}  // namespace

const ListLines::Log& ListLines::Lines() const {
  static const Log kNone;
  // A null log reads as empty, so iterating a list that never held a line works.
  return log_ ? *log_ : kNone;
}

void ListLines::Renumber() {
  generation_ = NextGeneration();
}

void ListLines::Detach() {
  const Log& lines = Lines();
  log_ = std::make_shared<Log>(lines.begin(), lines.begin() + Offset(count_));
  Renumber();
}

void ListLines::push_front(std::string line) {
  // Another copy has added its own lines past ours: they are not ours to show.
  if (!log_ || log_->size() != count_) Detach();
  log_->push_back(std::move(line));
  ++count_;
}

void ListLines::push_back(std::string line) {
  // Adding at the log's front would change every sharer's lines, so the log must also be this
  // list's alone.
  if (!log_ || log_.use_count() != 1 || log_->size() != count_) Detach();
  log_->push_front(std::move(line));
  ++count_;
  Renumber();
}

void ListLines::clear() {
  log_.reset();
  count_ = 0;
  Renumber();
}

bool operator==(const ListLines& a, const ListLines& b) {
  if (a.count_ != b.count_) return false;
  if (a.log_ == b.log_) return true;  // one log: the same first count_ lines
  return std::equal(a.rbegin(), a.rend(), b.rbegin());
}

bool operator==(const ListLines& a, const std::vector<std::string>& topFirst) {
  return a.count_ == topFirst.size() && std::equal(a.begin(), a.end(), topFirst.begin());
}

}  // namespace oxa
