#include "testsupport/memory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace dravik::testsupport {

bool SystemGivesLargePagesOnRequest() {
  std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
  const std::string modes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return modes.find("[always]") != std::string::npos || modes.find("[madvise]") != std::string::npos;
}

long ProcessKb(const char* file, const std::string& key) {
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size());
  ADD_FAILURE() << "no " << key << " in " << file;
  return -1;
}

}  // namespace dravik::testsupport
