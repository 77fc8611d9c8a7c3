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
        return error || self->givingUp_ ? 0 : kWritePiece;
      },
      boost::asio::bind_executor(
          strand_, [self = shared_from_this()](const boost::system::error_code& error, std::size_t count) {
            self->onWrite(error, count);
          }));
}

// A write stopped by the farewell limit (cancelled, or ended after its
// current piece) still says how much of it the system took, so the count
// of texts that never left is exact.
void PeerLink::onWrite(const boost::system::error_code& error, std::size_t count) {
  writing_ = false;
  if (closed_) return;
  counters_.sent += count;
  writtenBytes_ = writeStartedAt_ + count;
  if (givingUp_) return closeCountingTexts();
  if (error) return breakLink();
  forgetTextsTaken(bytesTaken());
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
  farewell_.expires_after(kFarewellCap);
  farewell_.async_wait(
      boost::asio::bind_executor(strand_, [self = shared_from_this()](const boost::system::error_code& error) {
        if (!error) self->giveUp();
      }));
  if (!writing_) finishLeaving();
}

// The peer has had its time. A write in flight is cancelled first: its
// completion says how much of it the system took, and closes the link.
void PeerLink::giveUp() {
  if (closed_) return;
  givingUp_ = true;
  if (!writing_) return closeCountingTexts();
  boost::system::error_code ignored;
  socket_.cancel(ignored);
}

// What the game meant to send and the peer did not take is said: texts
// never handed to the system are lost; those it holds the peer has not yet
// taken, and gets only if it reads them before it sends anything more (a
// byte arriving at a closed socket makes the system reset the connection).
void PeerLink::closeCountingTexts() {
  forgetTextsTaken(bytesTaken());
  const std::size_t notSent = textsEndingAfter(writtenBytes_);
  const std::size_t notTaken = textEnds_.size() - notSent;
  if (notSent + notTaken > 0)
    std::fprintf(stderr,
                 "network: the link closed %d seconds after leaving with %zu text%s not sent and %zu not yet taken by "
                 "the peer\n",
                 int(kFarewellCap.count()), notSent, notSent == 1 ? "" : "s", notTaken);
  close();
}

// What the system holds unacknowledged has not reached the peer yet.
uint64_t PeerLink::bytesTaken() {
  int held = 0;
  if (::ioctl(socket_.native_handle(), SIOCOUTQ, &held) != 0 || held < 0) held = 0;
  return writtenBytes_ - std::min<uint64_t>(writtenBytes_, uint64_t(held));
}

void PeerLink::forgetTextsTaken(uint64_t taken) {
  while (!textEnds_.empty() && textEnds_.front() <= taken) textEnds_.pop_front();
}

std::size_t PeerLink::textsEndingAfter(uint64_t bytes) const {
  return std::size_t(textEnds_.end() - std::upper_bound(textEnds_.begin(), textEnds_.end(), bytes));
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
