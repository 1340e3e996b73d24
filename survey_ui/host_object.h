// An object a drawing step needs.  A step whose object an earlier, skipped
// step never made fails the way the automation interface fails on an empty
// object reference (kObjectRequired), so that it is skipped in its turn.
#pragma once

#include <memory>

#include "shell/host/error.h"

namespace dravik::survey {

template <class T>
T& Need(const std::shared_ptr<T>& object) {
  if (!object) host::Raise(host::kObjectRequired, "需要对象");
  return *object;
}

}  // namespace dravik::survey
