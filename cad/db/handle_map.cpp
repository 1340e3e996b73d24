#include "cad/db/handle_map.h"

#include <chrono>
#include <random>

namespace dravik::cad {

std::uint64_t handleHashKey() {
  static const std::uint64_t key = [] {
    std::uint64_t k = 0;
    try {
      std::random_device rd;
      k = (std::uint64_t{rd()} << 32) ^ rd();
    } catch (const std::exception&) {
      // no entropy source: the clock and where the process was laid
      // out in memory still differ from run to run
      static int here;
      k = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
          reinterpret_cast<std::uintptr_t>(&here);
    }
    return k;
  }();
  return key;
}

}  // namespace dravik::cad
