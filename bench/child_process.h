// Running another program in a process of its own, as the benchmarks that
// compare whole processes do: its wall time, what it printed and its peak
// resident memory.
#pragma once

#include <string>
#include <vector>

namespace dravik::bench {

struct ProcessRun {
  double ms = 0;     // wall time from start to exit
  double cpuMs = 0;  // processor time, user and system, of all its threads
  long peakKb = 0;   // peak resident memory (the kernel's account of the child)
  std::string out;   // standard output (standard error is discarded)
  bool ok = false;   // ran and exited with status 0
};

/// Runs argv[0] (a path) with the arguments that follow.  The peak is that
/// of the child as the kernel counts it, which is at least what the parent
/// had resident when it started the child: a parent measuring a child
/// smaller than itself should pass the job to a small process.
ProcessRun runProcess(const std::vector<std::string>& argv);

/// The fastest of n runs (the peak of that run).
ProcessRun bestOf(int n, const std::vector<std::string>& argv);

}  // namespace dravik::bench
