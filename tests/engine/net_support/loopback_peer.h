// A peer played by the test itself over 127.0.0.1: a plain blocking socket
// that writes raw bytes and reads lines with a deadline, so a test can speak
// the protocol (or break it) against the engine's side. Ports are chosen
// free at run time. Every limit here is a base figure, scaled for the build
// and the machine (tests/time_limit.h). No test waits for a quiet period:
// lines go out in order, so the line read next shows that none came before.
#pragma once
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <cstddef>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace pitvane::test {

// A port that was free a moment ago on 127.0.0.1.
int freeLoopbackPort();

// A port on 127.0.0.1 that refuses every connection while this lives: it is
// bound and never listens, so no other socket can listen there either.
class RefusingPort {
 public:
  RefusingPort();
  int port() const { return port_; }

 private:
  boost::asio::io_context io_;
  boost::asio::ip::tcp::socket socket_;
  int port_ = 0;
};

// Calls `step` until `done` holds or the deadline passes; false on timeout.
bool pollUntil(const std::function<bool()>& done, const std::function<void()>& step,
               std::chrono::milliseconds limit = std::chrono::seconds(10));

class ScriptedPeer {
 public:
  // Listens on a free loopback port; accept() then waits for the engine.
  ScriptedPeer();
  int port() const { return port_; }
  // False when nobody came within `limit`.
  bool accept(std::chrono::milliseconds limit = std::chrono::seconds(10));
  // Connects to the engine listening on `port`.
  void connectTo(int port);
  // Tries again until the engine listens; false after `limit`.
  bool connectWithin(int port, std::chrono::milliseconds limit);
  void write(const std::string& bytes);
  // The same, false once the engine has closed the link.
  bool tryWrite(const std::string& bytes);
  // The next line without its line feed, or nothing when the deadline
  // passes or the engine closed the link.
  std::optional<std::string> readLine(std::chrono::milliseconds limit = std::chrono::seconds(10));
  // True when the engine closed its end (a read sees the end of the stream).
  bool seesClose(std::chrono::milliseconds limit = std::chrono::seconds(10));
  // True when the engine closes its end with no byte more: what it sent
  // before was read to the end.
  bool seesCloseNext(std::chrono::milliseconds limit = std::chrono::seconds(10));
  // Reads from now on at most `bytesPerSecond` on average, as a slow
  // machine or link would take them.
  void readAtMost(std::size_t bytesPerSecond);
  // Ends the sending side only: the engine sees the peer leave, and what it
  // still sends can be read.
  void stopSending();
  void close();

 private:
  enum class Arrival { Bytes, Closed, Nothing };
  // Waits until the engine sends bytes (appended to `into`) or closes its
  // end, or `deadline` passes.
  Arrival receive(std::chrono::steady_clock::time_point deadline, std::string& into);

  boost::asio::io_context io_;
  boost::asio::ip::tcp::acceptor acceptor_;
  boost::asio::ip::tcp::socket socket_;
  std::string buffered_;
  int port_ = 0;
  // The read rate's budget: bytes read since `rateSince_`, at `rate_` a second.
  std::size_t rate_ = 0;
  std::size_t rateBytes_ = 0;
  std::chrono::steady_clock::time_point rateSince_;
};

}  // namespace pitvane::test
