// The connection object: reading lines, the ordered write queue, closing.
#include "engine/net/peer_link.h"

#include <linux/sockios.h>
#include <sys/ioctl.h>

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/write.hpp>
#include <algorithm>
#include <cstdio>

namespace pitvane::engine::net {

namespace {
// The most a write hands the system at a time, as a plain transfer_all asks.
constexpr std::size_t kWritePiece = 65536;
}  // namespace

PeerLink::PeerLink(Strand strand, uint64_t generation, LinkOwner& owner, WireCounters& counters)
    : strand_(strand),
      socket_(strand),
      generation_(generation),
      owner_(owner),
      counters_(counters),
      farewell_(strand) {}

void PeerLink::startReading() {
  reading_ = true;
  readSome();
}

void PeerLink::readSome() {
  if (closed_) return;
  socket_.async_read_some(boost::asio::buffer(readBuffer_),
                          boost::asio::bind_executor(
                              strand_, [self = shared_from_this()](const boost::system::error_code& error,
                                                                   std::size_t count) { self->onRead(error, count); }));
}

// A read error, the peer closing, a line past the size limit or a line the
// owner refuses ends the link. Lines handed on after a close or a refusal
// would belong to a dead link, so both are checked before every line.
void PeerLink::onRead(const boost::system::error_code& error, std::size_t count) {
  if (closed_) return;
  if (leaving_) {
    // A link being let go belongs to nobody: what arrives is dropped.
    if (!error) return readSome();
    reading_ = false;
    if (!writing_) close();
    return;
  }
  if (error) return breakLink();
  bool refused = false;
  bool withinLimit = splitter_.feed(std::string_view(readBuffer_.data(), count), [&](std::string_view line) {
    if (!closed_ && !refused) refused = !owner_.onLine(*this, line);
  });
  // Counted once handled: a count that has reached the bytes sent means
  // their lines are queued.
  counters_.received += count;
  if (!withinLimit || refused) return breakLink();
  readSome();
}

void PeerLink::send(std::string line) {
  if (closed_ || leaving_) return;
  std::size_t cost = line.size() + kUnsentLineCost;
  if (cost > kMaxUnsentBytes - unsentBytes_) return breakLink();
  unsentBytes_ += cost;
  queuedBytes_ += line.size();
  if (isTextLine(line)) textEnds_.push_back(queuedBytes_);
  outgoing_.push_back(std::move(line));
  if (!writing_) writeFront();
}

// One write at a time: a second write in flight could interleave its bytes
// with the first's when the first goes out in pieces. Gathering the lines
// queued so far into that one write spares a system call per line: a frame
// may queue many texts, and a link let go has its farewell limit to empty
// the queue. The bytes handed to the system are counted as each piece of
// the write goes (the completion condition runs on the strand, as the
// handler does), so a slow peer's progress shows within a long write.
void PeerLink::writeFront() {
  writing_ = true;
  writeStartedAt_ = writtenBytes_;
  inFlight_.clear();
  for (std::size_t i = 0; i < outgoing_.size() && i < kLinesPerWrite; ++i)
    inFlight_.push_back(boost::asio::buffer(outgoing_[i]));
  boost::asio::async_write(
      socket_, inFlight_,
      [self = shared_from_this()](const boost::system::error_code& error, std::size_t done) -> std::size_t {
        self->writtenBytes_ = self->writeStartedAt_ + done;
        return error ? 0 : kWritePiece;
      },
      boost::asio::bind_executor(
          strand_, [self = shared_from_this()](const boost::system::error_code& error, std::size_t count) {
            self->onWrite(error, count);
          }));
}

void PeerLink::onWrite(const boost::system::error_code& error, std::size_t count) {
  writing_ = false;
  if (closed_) return;
  if (error) return breakLink();
  counters_.sent += count;
  writtenBytes_ = writeStartedAt_ + count;
  textsNotTaken(bytesTaken());  // forgets the texts the peer has
  for (std::size_t i = 0; i < inFlight_.size(); ++i) {
    unsentBytes_ -= outgoing_.front().size() + kUnsentLineCost;
    outgoing_.pop_front();
  }
  inFlight_.clear();
  if (!outgoing_.empty())
    writeFront();
  else if (leaving_)
    finishLeaving();
}

// Everything has gone out: the peer learns that nothing more comes, and
// the socket closes once the peer has closed its end too (its bytes read,
// so the system has nothing to reset the connection over).
void PeerLink::finishLeaving() {
  if (!reading_) return close();
  boost::system::error_code ignored;
  socket_.shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
}

void PeerLink::breakLink() {
  if (closed_) return;
  owner_.onBroken(*this);
  close();
}

// A link that never connected has nothing to send and nobody to wait for.
void PeerLink::closeWhenSent() {
  if (closed_ || leaving_) return;
  if (!reading_) return close();
  leaving_ = true;
  leftAt_ = lastProgress_ = std::chrono::steady_clock::now();
  takenAtLastLook_ = bytesTaken();
  watchFarewell();
  if (!writing_) finishLeaving();
}

void PeerLink::watchFarewell() {
  farewell_.expires_after(kFarewellLook);
  farewell_.async_wait(
      boost::asio::bind_executor(strand_, [self = shared_from_this()](const boost::system::error_code& error) {
        if (!error) self->lookAtFarewell();
      }));
}

// The peer has time while it takes bytes, however slowly: a peer that reads
// at a trickle while it sends without pause still gets every text. One that
// takes nothing for the stall limit cannot hold the link open, nor can any
// past the cap; what it never took is said, since the game meant it to go.
void PeerLink::lookAtFarewell() {
  if (closed_) return;
  const auto now = std::chrono::steady_clock::now();
  const uint64_t taken = bytesTaken();
  if (taken > takenAtLastLook_) {
    takenAtLastLook_ = taken;
    lastProgress_ = now;
  }
  const bool stalled = now - lastProgress_ >= kFarewellStall;
  if (!stalled && now - leftAt_ < kFarewellCap) return watchFarewell();
  if (std::size_t lost = textsNotTaken(taken))
    std::fprintf(stderr, "network: the link closed with %zu text%s not sent: the peer %s %d seconds\n", lost,
                 lost == 1 ? "" : "s", stalled ? "took nothing for" : "was still taking them after",
                 int(stalled ? kFarewellStall.count() : kFarewellCap.count()));
  close();
}

// What the system holds unacknowledged has not reached the peer yet.
uint64_t PeerLink::bytesTaken() {
  int held = 0;
  if (::ioctl(socket_.native_handle(), SIOCOUTQ, &held) != 0 || held < 0) held = 0;
  return writtenBytes_ - std::min<uint64_t>(writtenBytes_, uint64_t(held));
}

// Texts wholly within the `taken` bytes are forgotten; the rest are counted.
std::size_t PeerLink::textsNotTaken(uint64_t taken) {
  while (!textEnds_.empty() && textEnds_.front() <= taken) textEnds_.pop_front();
  return textEnds_.size();
}

void PeerLink::close() {
  if (closed_) return;
  closed_ = true;
  farewell_.cancel();
  boost::system::error_code ignored;
  socket_.shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
  socket_.close(ignored);
}

}  // namespace pitvane::engine::net
