// A relay between two peers on 127.0.0.1 that makes the link look like a
// real network: every byte is held for a fixed delay, and what goes out is
// cut into segments of random sizes (joining what arrived in pieces and
// splitting what arrived whole). One connection, both directions.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace pitvane::test {

class LoopbackRelay {
 public:
  // Listens on a free loopback port; the first peer that connects is
  // relayed to 127.0.0.1 at `targetPort`. A held relay accepts that peer
  // at once but connects to the target only once released, so the target
  // may still be starting when the peer arrives.
  LoopbackRelay(int targetPort, std::chrono::milliseconds delay, uint32_t seed, bool held = false);
  ~LoopbackRelay();
  LoopbackRelay(const LoopbackRelay&) = delete;
  LoopbackRelay& operator=(const LoopbackRelay&) = delete;

  int port() const { return port_; }
  // The target listens now: a held relay may go on to it.
  void release();

 private:
  struct State;
  std::shared_ptr<State> state_;
  int port_ = 0;
  std::thread acceptThread_;
};

}  // namespace pitvane::test
