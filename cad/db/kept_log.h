// A log that keeps its newest entries only: the command line's journal and
// output, the scripted user's transcript.
#pragma once

#include <cstddef>
#include <deque>
#include <utility>

namespace dravik::cad {

/// Appends an entry to `log`, which keeps its newest `cap` entries, and
/// lets `fill` set it.  Once the log is full, the oldest entry is moved to
/// the end and filled again, keeping its storage: a long run of strings (a
/// clip sends several for every parcel) prints a dozen lines a parcel, and
/// freeing the oldest line to make the newest cost two trips to the heap
/// for each.
template <class T, class Fill>
T& AppendKeepingLast(std::deque<T>& log, std::size_t cap, Fill&& fill) {
  if (log.size() < cap) {
    log.emplace_back();
  } else {
    T oldest = std::move(log.front());
    log.pop_front();
    log.push_back(std::move(oldest));
  }
  fill(log.back());
  return log.back();
}

}  // namespace dravik::cad
