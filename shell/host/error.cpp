#include "shell/host/error.h"

namespace dravik::host {

void Raise(std::int32_t code, const std::string& what) { throw HostError(code, what); }

}  // namespace dravik::host
