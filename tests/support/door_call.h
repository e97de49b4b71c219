#pragma once
// One whole call of a real marvo34 for end-to-end tests: the caller passes the opening screens to
// the command prompt, types `keys`, is back at the command prompt, and then the line drops.
// Returns everything the caller saw.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/door_process.h"
#include "tests/support/temp_dir.h"

namespace marvolen::testing {

inline std::string CallAtPrompt(const std::string& directory, const std::string& name, int node,
                                const std::string& keys) {
  DoorProcess door(directory, name, node);
  EXPECT_TRUE(door.started());
  door.Type("\r\r");
  EXPECT_TRUE(door.WaitFor(kCommandPrompt)) << door.output();
  door.Type(keys);
  EXPECT_TRUE(door.WaitFor(kCommandPrompt, 2)) << door.output();
  door.Finish();
  return door.output();
}

inline std::string CallAtPrompt(const TempDir& dir, const std::string& name, int node,
                                const std::string& keys) {
  return CallAtPrompt(dir.path(), name, node, keys);
}

}  // namespace marvolen::testing
