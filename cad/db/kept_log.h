// A log that keeps its newest entries only: the command line's journal and
// output, the scripted user's transcript.
#pragma once

#include <cstddef>
#include <iterator>
#include <vector>

namespace dravik::cad {

/// The newest `cap` entries of a log, oldest first.  Once the log is full,
/// the oldest entry's place is filled again in place, keeping its storage:
/// a long run of strings (a clip sends several for every parcel) prints a
/// dozen lines a parcel, and neither freeing the oldest line to make the
/// newest nor moving an entry from the front of a queue to its back is
/// worth what printing the line costs.  Read as a sequence (begin/end,
/// front/back, [i]), as a standard container is.
template <class T>
class KeptLog {
 public:
  using value_type = T;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using reference = const T&;
  using const_reference = const T&;

  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;

    const_iterator() = default;
    reference operator*() const { return (*log_)[i_]; }
    pointer operator->() const { return &(*log_)[i_]; }
    reference operator[](difference_type n) const { return (*log_)[i_ + static_cast<std::size_t>(n)]; }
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
    const_iterator operator--(int) {
      const_iterator was = *this;
      --i_;
      return was;
    }
    const_iterator& operator+=(difference_type n) {
      i_ += static_cast<std::size_t>(n);
      return *this;
    }
    const_iterator& operator-=(difference_type n) {
      i_ -= static_cast<std::size_t>(n);
      return *this;
    }
    friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
    friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
    friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
      return static_cast<difference_type>(a.i_) - static_cast<difference_type>(b.i_);
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.i_ == b.i_; }
    friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.i_ <=> b.i_; }

   private:
    friend class KeptLog;
    const_iterator(const KeptLog* log, std::size_t i) : log_(log), i_(i) {}
    const KeptLog* log_ = nullptr;
    std::size_t i_ = 0;
  };
  using iterator = const_iterator;

  explicit KeptLog(std::size_t cap) : cap_(cap == 0 ? 1 : cap) {}

  /// Appends an entry and lets `fill` set it: a fresh one while the log
  /// is not full, then the oldest one's, in its place.
  template <class Fill>
  T& append(Fill&& fill) {
    T* entry;
    if (items_.size() < cap_) {
      entry = &items_.emplace_back();
    } else {
      entry = &items_[oldest_];
      oldest_ = oldest_ + 1 == cap_ ? 0 : oldest_ + 1;
    }
    fill(*entry);
    return *entry;
  }

  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  const T& operator[](std::size_t i) const {
    const std::size_t at = oldest_ + i;
    return items_[at < items_.size() ? at : at - items_.size()];
  }
  const T& front() const { return (*this)[0]; }
  const T& back() const { return (*this)[items_.size() - 1]; }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, items_.size()}; }

 private:
  std::vector<T> items_;
  std::size_t oldest_ = 0;  // where the oldest entry is, once the log is full
  std::size_t cap_;
};

}  // namespace dravik::cad
