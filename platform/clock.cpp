#include "platform/clock.h"

#include <chrono>

namespace dravik::platform {

std::tm SystemClock::Now() const {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

}  // namespace dravik::platform
