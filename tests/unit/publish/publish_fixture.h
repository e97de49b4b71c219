#pragma once
// The expected bytes of a bulletin or a Hall of Fame, kept under tests/fixtures/publish/.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace marvolen::testing {

inline std::string PublishFixture(const std::string& name) {
  std::ifstream in(std::string(MARVOLEN_FIXTURES) + "/publish/" + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace marvolen::testing
