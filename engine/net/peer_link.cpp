// The connection object: reading lines, the ordered write queue, closing.
#include "engine/net/peer_link.h"

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/write.hpp>

namespace pitvane::engine::net {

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
  outgoing_.push_back(std::move(line));
  if (!writing_) writeFront();
}

// One write at a time: a second write in flight could interleave its bytes
// with the first's when the first goes out in pieces. Gathering the lines
// queued so far into that one write spares a system call per line: a frame
// may queue many texts, and a link let go has its farewell limit to empty
// the queue.
void PeerLink::writeFront() {
  writing_ = true;
  inFlight_.clear();
  for (std::size_t i = 0; i < outgoing_.size() && i < kLinesPerWrite; ++i)
    inFlight_.push_back(boost::asio::buffer(outgoing_[i]));
  boost::asio::async_write(
      socket_, inFlight_,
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
// A peer that neither reads nor closes cannot hold the link past the limit.
void PeerLink::closeWhenSent() {
  if (closed_ || leaving_) return;
  if (!reading_) return close();
  leaving_ = true;
  farewell_.expires_after(kFarewellLimit);
  farewell_.async_wait(
      boost::asio::bind_executor(strand_, [self = shared_from_this()](const boost::system::error_code& error) {
        if (!error) self->close();
      }));
  if (!writing_) finishLeaving();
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
