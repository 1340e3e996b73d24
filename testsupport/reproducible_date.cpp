/*
 * Overrides two environment variables while an object lives and then puts the earlier values back,
 * a variable that was unset becoming unset again. Each change is followed by tzset, so that the C
 * library takes up the new TZ.
 */
#include "testsupport/reproducible_date.h"

#include <cstdlib>

#include "platform/clock.h"

namespace dravik::testsupport {
namespace {

std::optional<std::string> Get(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::optional<std::string>(v) : std::nullopt;
}

void Put(const char* name, const std::optional<std::string>& value) {
  if (value)
    ::setenv(name, value->c_str(), 1);
  else
    ::unsetenv(name);
}

}  // namespace

// The initializers save the old values before the body overwrites them.
ReproducibleDate::ReproducibleDate(std::optional<std::time_t> at, const std::string& zone)
    : epoch_(Get(platform::kSourceDateEpoch)), zone_(Get("TZ")) {
  Put(platform::kSourceDateEpoch, at ? std::optional<std::string>(std::to_string(*at)) : std::nullopt);
  Put("TZ", zone);
  ::tzset();
}

ReproducibleDate::~ReproducibleDate() {
  Put(platform::kSourceDateEpoch, epoch_);
  Put("TZ", zone_);
  ::tzset();
}

}  // namespace dravik::testsupport
