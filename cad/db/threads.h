// Work shared out over a few threads, for the passes over a large drawing
// that are worth it (reading its entities, its extents).
#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace dravik::cad {

// Runs job(0) ... job(n - 1), each on a thread of its own where one can be
// started, else on the calling thread; returns when all are done.  What a
// job throws reaches the caller (the first job's that threw), once all
// are done.  A single job runs on the calling thread.
template <class Job>
void onThreads(std::size_t n, const Job& job) {
  if (n == 1) {
    job(0);
    return;
  }
  std::vector<std::exception_ptr> failed(n);
  auto run = [&](std::size_t k) {
    try {
      job(k);
    } catch (...) {
      failed[k] = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(n);
  std::size_t started = 0;
  try {
    for (; started < n; ++started) threads.emplace_back(run, started);
  } catch (const std::system_error&) {
    // no more threads to be had: the rest run here
  }
  for (std::size_t k = started; k < n; ++k) run(k);
  for (auto& t : threads) t.join();
  for (const auto& e : failed)
    if (e) std::rethrow_exception(e);
}

// How many threads a pass over `items` things should use: one for each
// `perThread` of them, at least one, at most what the machine has (and 8).
inline std::size_t threadsFor(std::size_t items, std::size_t perThread) {
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  return std::max<std::size_t>(1, std::min({items / perThread, cores, std::size_t{8}}));
}

}  // namespace dravik::cad
