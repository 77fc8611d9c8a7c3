// One TCP connection to the peer. Shared ownership: the service holds the
// current link, and every pending operation holds the link it works on, so
// a completion never outlives its socket and never touches a newer link.
// All members run on the service's strand. Lines go out whole and in the
// order given: one ordered queue, one write in flight (which takes every
// line queued so far, up to kLinesPerWrite, in one gathered write).
#pragma once
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/io_context.hpp>
#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/line_codec.h"

namespace pitvane::engine::net {

// Lines waiting to go out may hold this much (each line counting its bytes
// and kUnsentLineCost more): a peer that reads nothing while this side
// sends would otherwise grow the queue without end.
inline constexpr std::size_t kMaxUnsentBytes = std::size_t(16) << 20;
inline constexpr std::size_t kUnsentLineCost = 64;
// A write gathers at most this many queued lines.
inline constexpr std::size_t kLinesPerWrite = 256;

// A link that is let go sends what it still has queued while the peer takes
// it, however slowly, and closes anyway kFarewellCap after it was let go, as
// long as a frame waits for the peer's keys: a peer that reads nothing
// cannot hold it open. There is no shorter limit for a peer that seems to
// take nothing: its system tells this side what it took only once a whole
// window's room is free again (some 64 to 128 KB on one machine), which a
// steady reader of a few KB a second takes many seconds to free.
inline constexpr std::chrono::seconds kFarewellCap{10};

using Strand = boost::asio::strand<boost::asio::io_context::executor_type>;

class PeerLink;

// What a link reports to its owner (on the strand). An owner that cannot
// take a line returns false from onLine, and the link breaks.
class LinkOwner {
 public:
  virtual bool onLine(const PeerLink& link, std::string_view line) = 0;
  virtual void onBroken(const PeerLink& link) = 0;

 protected:
  ~LinkOwner() = default;
};

// Byte counts of all links, for measurements.
struct WireCounters {
  std::atomic<uint64_t> sent{0};
  std::atomic<uint64_t> received{0};
};

class PeerLink : public std::enable_shared_from_this<PeerLink> {
 public:
  PeerLink(Strand strand, uint64_t generation, LinkOwner& owner, WireCounters& counters);

  boost::asio::ip::tcp::socket& socket() { return socket_; }
  uint64_t generation() const { return generation_; }
  bool isClosed() const { return closed_; }

  // Starts the chain of reads: the next read starts only after the lines of
  // the previous one are handled, so lines are handled in arrival order.
  void startReading();
  // Queues one line; it goes out after every line queued before it. A line
  // that would pass kMaxUnsentBytes breaks the link instead: the peer has
  // stopped reading.
  void send(std::string line);
  // Shuts down and closes the socket (errors ignored); pending operations
  // complete with an error that nobody reports.
  void close();
  // Leaves in order within the farewell limit: every queued line goes out,
  // the sending side shuts down, and what the peer still sends is read and
  // dropped until it closes; then the socket closes. Meanwhile it takes no
  // new lines. What the game sent before letting the link go (its last keys,
  // a parting text) reaches a peer that keeps reading: closing with the
  // peer's bytes unread would make the system reset the connection and
  // throw away what it had not yet delivered. When the link gives up, the
  // texts never handed to the system, and those handed to it that the peer
  // has not yet taken, are counted on standard error.
  void closeWhenSent();
  // Ends the link as a network failure does: the owner hears onBroken, then
  // the socket closes. Nothing once closed.
  void breakLink();

 private:
  void readSome();
  void onRead(const boost::system::error_code& error, std::size_t count);
  void writeFront();
  void onWrite(const boost::system::error_code& error, std::size_t count);
  void finishLeaving();
  void giveUp();
  void closeCountingTexts();
  uint64_t bytesTaken();
  void forgetTextsTaken(uint64_t taken);
  std::size_t textsEndingAfter(uint64_t bytes) const;

  Strand strand_;
  boost::asio::ip::tcp::socket socket_;
  const uint64_t generation_;
  LinkOwner& owner_;
  WireCounters& counters_;
  boost::asio::steady_timer farewell_;
  LineSplitter splitter_;
  std::array<char, 4096> readBuffer_{};
  std::deque<std::string> outgoing_;                 // appending leaves the lines in flight where they are
  std::vector<boost::asio::const_buffer> inFlight_;  // the first lines of outgoing_
  std::size_t unsentBytes_ = 0;
  // Counted in bytes of the stream from its start: every line queued, the
  // part of it handed to the system (when the write in flight began, and
  // now), and where each text ends that the peer may not have taken yet.
  uint64_t queuedBytes_ = 0;
  uint64_t writtenBytes_ = 0;
  uint64_t writeStartedAt_ = 0;
  std::deque<uint64_t> textEnds_;
  bool writing_ = false;
  // The farewell limit has passed: the write in flight stops, and its
  // completion closes the link.
  bool givingUp_ = false;
  // The chain of reads runs: the link was connected, and the peer has not
  // closed its end.
  bool reading_ = false;
  bool leaving_ = false;
  bool closed_ = false;
};

}  // namespace pitvane::engine::net
