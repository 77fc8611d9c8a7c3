// The test's own protocol peer. Reads poll the socket up to a deadline, so
// that a test never hangs on an engine that fails to send.
#include "tests/engine/net_support/loopback_peer.h"

#include <poll.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/write.hpp>
#include <thread>

#include "tests/time_limit.h"

namespace pitvane::test {

using boost::asio::ip::tcp;

// Binding to port 0 lets the system pick a free port; the acceptor closes on return, so the port
// stays free only until another socket takes it.
int freeLoopbackPort() {
  boost::asio::io_context io;
  tcp::acceptor probe(io, tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0));
  return probe.local_endpoint().port();
}

// The socket is bound but never listens, so connections to this port are refused for as long as
// `socket_` lives.
RefusingPort::RefusingPort() : socket_(io_) {
  socket_.open(tcp::v4());
  socket_.bind(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0));
  port_ = socket_.local_endpoint().port();
}

// `done` is checked before each `step`, so a condition that already holds returns true without any
// step; otherwise a 1 ms pause follows each step until the scaled deadline.
bool pollUntil(const std::function<bool()>& done, const std::function<void()>& step, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + scaled(limit);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

ScriptedPeer::ScriptedPeer()
    : acceptor_(io_, tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0)), socket_(io_) {
  port_ = acceptor_.local_endpoint().port();
}

bool ScriptedPeer::accept(std::chrono::milliseconds limit) {
  pollfd watched{acceptor_.native_handle(), POLLIN, 0};
  // Waiting for the listener to be readable first keeps `accept` from blocking; a timeout (0) or a
  // poll error (-1) both give false.
  if (::poll(&watched, 1, int(scaled(limit).count())) <= 0) return false;
  acceptor_.accept(socket_);
  return true;
}

bool ScriptedPeer::connectWithin(int port, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + scaled(limit);
  for (;;) {
    try {
      connectTo(port);
      return true;
    } catch (const boost::system::system_error&) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      socket_.close();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
}

void ScriptedPeer::connectTo(int port) {
  socket_.connect(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)));
}

// Without an error code, a failed write throws.
void ScriptedPeer::write(const std::string& bytes) { boost::asio::write(socket_, boost::asio::buffer(bytes)); }

bool ScriptedPeer::tryWrite(const std::string& bytes) {
  boost::system::error_code error;
  // Blocks until every byte is written or an error occurs, such as the engine having closed the
  // link.
  boost::asio::write(socket_, boost::asio::buffer(bytes), error);
  return !error;
}

void ScriptedPeer::readAtMost(std::size_t bytesPerSecond) {
  // A rate of 0 turns pacing off, since `receive` paces only when `rate_ > 0`.
  rate_ = bytesPerSecond;
  rateBytes_ = 0;
  rateSince_ = std::chrono::steady_clock::now();
}

// One read at most, once the socket has something: the engine's bytes, or
// the end of its stream (a read that fails has read nothing). A limited
// rate paces the reads: the only wait here that is the clock's by nature.
ScriptedPeer::Arrival ScriptedPeer::receive(std::chrono::steady_clock::time_point deadline, std::string& into) {
  if (rate_ > 0)
    std::this_thread::sleep_until(rateSince_ + std::chrono::microseconds(uint64_t(rateBytes_) * 1000000 / rate_));
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return Arrival::Nothing;
    pollfd watched{socket_.native_handle(), POLLIN, 0};
    // A poll timeout or error loops back so the deadline is checked again.
    if (::poll(&watched, 1, int(left.count())) <= 0) continue;
    char chunk[4096];
    boost::system::error_code error;
    std::size_t count = socket_.read_some(boost::asio::buffer(chunk), error);
    // Both end of stream and a read error count as a close.
    if (error) return Arrival::Closed;
    rateBytes_ += count;
    into.append(chunk, count);
    return Arrival::Bytes;
  }
}

std::optional<std::string> ScriptedPeer::readLine(std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + scaled(limit);
  for (;;) {
    std::size_t end = buffered_.find('\n');
    if (end != std::string::npos) {
      std::string line = buffered_.substr(0, end);
      // Bytes past the line feed stay in `buffered_` for the next call; one deadline covers all
      // reads for this line.
      buffered_.erase(0, end + 1);
      return line;
    }
    if (receive(deadline, buffered_) != Arrival::Bytes) return std::nullopt;
  }
}

// What arrives meanwhile is not kept.
bool ScriptedPeer::seesClose(std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + scaled(limit);
  Arrival arrival;
  do {
    std::string dropped;
    // Bytes are read and discarded until the stream ends or the deadline passes.
    arrival = receive(deadline, dropped);
  } while (arrival == Arrival::Bytes);
  return arrival == Arrival::Closed;
}

bool ScriptedPeer::seesCloseNext(std::chrono::milliseconds limit) {
  // A byte already buffered means something came before the close; bytes read here go into
  // `buffered_` for a later `readLine`.
  if (!buffered_.empty()) return false;
  return receive(std::chrono::steady_clock::now() + scaled(limit), buffered_) == Arrival::Closed;
}

void ScriptedPeer::stopSending() {
  boost::system::error_code ignored;
  socket_.shutdown(tcp::socket::shutdown_send, ignored);
}

void ScriptedPeer::close() {
  boost::system::error_code ignored;
  socket_.close(ignored);
}

}  // namespace pitvane::test
