// A log that keeps its newest entries only: the command line's journal and
// output, the scripted user's transcript.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dravik::cad {

/// The newest `cap` lines of a text (the command line's output and journal, the
/// scripted user's transcript), oldest first, the texts one after another
/// in two runs of memory: the run being written and the one written
/// before it, whose newest lines are kept until the new run holds `cap`
/// lines of its own and is started afresh in the older one's memory.  A
/// long run of strings prints a dozen lines a parcel; a line of its own
/// for each, however kept, lies wherever the heap put it when the line
/// was first written, and writing the next line there again waits on
/// memory far from anything else a parcel touches.  Lines read back come
/// as copies (tests, the transcript's text), so that the log reads as a
/// sequence of strings.
class KeptLines {
 public:
  using value_type = std::string;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using reference = std::string;
  using const_reference = std::string;

  class const_iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = std::string;
    using difference_type = std::ptrdiff_t;
    using reference = std::string;

    // The line behind `->`, a copy as `*` gives.
    struct Arrow {
      std::string line;
      const std::string* operator->() const { return &line; }
    };

    using pointer = Arrow;

    const_iterator() = default;
    std::string operator*() const { return (*log_)[i_]; }
    Arrow operator->() const { return {(*log_)[i_]}; }
    const_iterator& operator++() {
      ++i_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator was = *this;
      ++i_;
      return was;
    }
    const_iterator& operator--() {
      --i_;
      return *this;
    }
    friend const_iterator operator+(const_iterator it, difference_type n) {
      it.i_ += static_cast<std::size_t>(n);
      return it;
    }
    friend const_iterator operator-(const_iterator it, difference_type n) {
      it.i_ -= static_cast<std::size_t>(n);
      return it;
    }
    friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
      return static_cast<difference_type>(a.i_) - static_cast<difference_type>(b.i_);
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.i_ == b.i_; }

   private:
    friend class KeptLines;
    const_iterator(const KeptLines* log, std::size_t i) : log_(log), i_(i) {}
    const KeptLines* log_ = nullptr;
    std::size_t i_ = 0;
  };
  using iterator = const_iterator;

  explicit KeptLines(std::size_t cap) : cap_(cap == 0 ? 1 : cap) {}

  /// Appends the line `first` + `second`; the line as kept, valid until
  /// the next append.
  std::string_view append(std::string_view first, std::string_view second = {}) {
    if (runs_[newer_].ends.size() == cap_) {
      newer_ ^= 1;
      runs_[newer_].size = 0;
      runs_[newer_].ends.clear();
    }
    Run& run = runs_[newer_];
    if (run.ends.capacity() == 0) run.ends.reserve(cap_);
    const std::size_t start = run.size;
    run.put(first);
    run.put(second);
    run.ends.push_back(run.size);
    return {run.text.get() + start, run.size - start};
  }

  std::size_t size() const { return keptOlder() + runs_[newer_].ends.size(); }
  bool empty() const { return size() == 0; }
  /// The line `i` places after the oldest kept, in place.
  std::string_view line(std::size_t i) const {
    const std::size_t older = keptOlder();
    if (i < older) {
      const Run& run = runs_[newer_ ^ 1];
      return run.line(run.ends.size() - older + i);
    }
    return runs_[newer_].line(i - older);
  }
  std::string operator[](std::size_t i) const { return std::string(line(i)); }
  std::string front() const { return (*this)[0]; }
  std::string back() const { return (*this)[size() - 1]; }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

 private:
  // A run's text is copied in by hand: every prompt and echo of a long run
  // of strings passes here twice (the output and the transcript), and a
  // string's own append cost as much again as the copy.
  struct Run {
    std::unique_ptr<char[]> text;
    std::size_t size = 0, capacity = 0;
    std::vector<std::size_t> ends;  // where each line ends in `text`
    std::string_view line(std::size_t j) const {
      const std::size_t from = j == 0 ? 0 : ends[j - 1];
      return {text.get() + from, ends[j] - from};
    }
    void put(std::string_view part) {
      if (part.empty()) return;
      if (size + part.size() > capacity) grow(size + part.size());
      std::memcpy(text.get() + size, part.data(), part.size());
      size += part.size();
    }
    void grow(std::size_t need) {
      const std::size_t room = std::max({need, 2 * capacity, std::size_t{256}});
      auto more = std::make_unique_for_overwrite<char[]>(room);
      if (size) std::memcpy(more.get(), text.get(), size);
      text = std::move(more);
      capacity = room;
    }
  };
  // The older run's lines still kept: as many as the newer lacks of `cap`.
  std::size_t keptOlder() const {
    const std::size_t newer = runs_[newer_].ends.size(), older = runs_[newer_ ^ 1].ends.size();
    return std::min(older, cap_ - newer);
  }
  Run runs_[2];
  int newer_ = 0;
  std::size_t cap_;
};

}  // namespace dravik::cad
