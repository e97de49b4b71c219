#pragma once
// A TCP listener of the test's own on 127.0.0.1 and a port the system chooses: the BBS's side of
// a door that connects back (-p PORT), or the far end of a socket a test hands to the door.
#include <chrono>

namespace marvolen::testing {

class LoopbackListener {
 public:
  LoopbackListener();  // port() is 0 when no socket could be made
  ~LoopbackListener();
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  int port() const { return port_; }
  // The next connection (close-on-exec), or -1 when none comes within `patience`.
  int Accept(std::chrono::milliseconds patience = std::chrono::seconds(20));

 private:
  int fd_ = -1;
  int port_ = 0;
};

// A connection to `port` on 127.0.0.1 (close-on-exec), or -1.
int ConnectToLoopback(int port);

}  // namespace marvolen::testing
