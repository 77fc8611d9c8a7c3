// The delaying, re-segmenting relay. Each direction has a reader that stamps
// what it reads with the time it may leave, and a writer that sends what is
// due in random pieces with the send delay off, so every piece is a segment
// of its own. Closing either side closes both.
#include "tests/engine/net_support/loopback_relay.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <arpa/inet.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <random>
#include <string>

namespace pitvane::test {

namespace {

using Clock = std::chrono::steady_clock;

int listenOnFreePort(int* port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::listen(fd, 1);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  *port = ntohs(address.sin_port);
  return fd;
}

int connectTo(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(uint16_t(port));
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void noDelay(int fd) {
  int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// One direction: bytes read from `from` leave on `to` after the delay.
struct Direction {
  int from = -1;
  int to = -1;
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::pair<Clock::time_point, std::string>> pending;
  bool ended = false;
};

}  // namespace

struct LoopbackRelay::State {
  std::atomic<bool> stopping{false};
  std::atomic<bool> held{false};
  int listener = -1;
  Direction directions[2];
  std::vector<std::thread> threads;
  std::chrono::milliseconds delay{0};
  uint32_t seed = 0;

  // Stops both directions: each side sees the other close.
  void shutDownAll() {
    for (Direction& d : directions) {
      std::lock_guard lock(d.mutex);
      d.ended = true;
      d.changed.notify_all();
    }
    for (Direction& d : directions) {
      if (d.from >= 0) ::shutdown(d.from, SHUT_RDWR);
    }
  }

  void read(Direction& d) {
    char chunk[4096];
    while (!stopping) {
      pollfd watched{d.from, POLLIN, 0};
      if (::poll(&watched, 1, 20) <= 0) continue;
      ssize_t count = ::recv(d.from, chunk, sizeof chunk, 0);
      if (count <= 0) break;
      std::lock_guard lock(d.mutex);
      d.pending.emplace_back(Clock::now() + delay, std::string(chunk, size_t(count)));
      d.changed.notify_all();
    }
    shutDownAll();
  }

  void write(Direction& d, uint32_t directionSeed) {
    std::mt19937 random(directionSeed);
    for (;;) {
      std::string due;
      {
        std::unique_lock lock(d.mutex);
        d.changed.wait(lock, [&] { return d.ended || !d.pending.empty(); });
        if (d.ended) return;
        d.changed.wait_until(lock, d.pending.front().first, [&] { return d.ended; });
        if (d.ended) return;
        while (!d.pending.empty() && d.pending.front().first <= Clock::now()) {
          due += d.pending.front().second;
          d.pending.pop_front();
        }
      }
      std::size_t at = 0;
      while (at < due.size()) {
        std::size_t piece = std::min<std::size_t>(due.size() - at, 1 + random() % 12);
        if (::send(d.to, due.data() + at, piece, MSG_NOSIGNAL) <= 0) return shutDownAll();
        at += piece;
        // Now and then a pause, so that pieces also arrive in reads of their own.
        if (random() % 4 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    }
  }
};

// Accepting runs on a thread of its own so that the constructor returns with
// the port known and the peers can then connect in any order.
LoopbackRelay::LoopbackRelay(int targetPort, std::chrono::milliseconds delay, uint32_t seed, bool held)
    : state_(std::make_shared<State>()) {
  state_->held = held;
  state_->delay = delay;
  state_->seed = seed;
  state_->listener = listenOnFreePort(&port_);
  acceptThread_ = std::thread([state = state_, targetPort] {
    int client = -1;
    while (!state->stopping && client < 0) {
      pollfd watched{state->listener, POLLIN, 0};
      if (::poll(&watched, 1, 20) > 0) client = ::accept(state->listener, nullptr, nullptr);
    }
    while (!state->stopping && state->held) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (client < 0 || state->stopping) {
      if (client >= 0) ::close(client);
      return;
    }
    int server = connectTo(targetPort);
    if (server < 0) {
      ::close(client);
      return;
    }
    noDelay(client);
    noDelay(server);
    state->directions[0].from = client;
    state->directions[0].to = server;
    state->directions[1].from = server;
    state->directions[1].to = client;
    for (int i = 0; i < 2; ++i) {
      Direction& d = state->directions[i];
      state->threads.emplace_back([state, &d] { state->read(d); });
      state->threads.emplace_back([state, &d, i] { state->write(d, state->seed * 2 + uint32_t(i)); });
    }
  });
}

void LoopbackRelay::release() { state_->held = false; }

LoopbackRelay::~LoopbackRelay() {
  state_->stopping = true;
  acceptThread_.join();
  state_->shutDownAll();
  for (std::thread& thread : state_->threads) thread.join();
  for (Direction& d : state_->directions)
    if (d.from >= 0) ::close(d.from);
  ::close(state_->listener);
}

}  // namespace pitvane::test
