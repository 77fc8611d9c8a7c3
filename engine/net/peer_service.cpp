// The I/O service, the acceptor and the current link's life cycle.
#include "engine/net/peer_service.h"

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/post.hpp>
#include <future>

#include "engine/net/line_dispatch.h"

namespace pitvane::engine::net {
namespace {

using boost::asio::ip::tcp;

constexpr int kWorkerThreads = 3;

// A script's port as a TCP port; anything else is a set-up error like a
// port that cannot be bound, never a silently truncated number.
unsigned short checkedPort(int32_t port) {
  if (port < 0 || port > 65535)
    throw boost::system::system_error(make_error_code(boost::asio::error::invalid_argument),
                                      "port " + std::to_string(port) + " is out of range");
  return static_cast<unsigned short>(port);
}

}  // namespace

// The workers run from construction to destruction whether or not a script
// ever uses the link; the work guard keeps them from leaving while idle.
PeerService::PeerService(EventFifo& events) : strand_(io_.get_executor()), events_(events) {
  work_.emplace(io_.get_executor());
  for (int i = 0; i < kWorkerThreads; ++i) workers_.emplace_back([this] { io_.run(); });
}

// Letting the link go sends what the game queued last (within the link's
// farewell limit) and then closes it, which makes every pending operation
// complete as stale. Without the work guard the workers then leave once
// nothing is pending, and joining them means no completion runs after the
// members it uses are gone.
PeerService::~PeerService() {
  runOnStrand([this] {
    closeAcceptor();
    dropLink();
  });
  work_.reset();
  for (std::thread& worker : workers_) worker.join();
}

// The main thread's operations wait for the strand: they are rare, the
// strand's handlers never wait for the main thread, and waiting lets a
// set-up error surface in the calling script method.
template <class Work>
void PeerService::runOnStrand(Work&& work) {
  std::promise<void> done;
  boost::asio::post(strand_, [&] {
    try {
      work();
      done.set_value();
    } catch (...) {
      done.set_exception(std::current_exception());
    }
  });
  done.get_future().get();
}

// Replacing a link applies disconnect's state changes at once, so nothing
// of the old link (role, key sync) leaks into the new one.
std::shared_ptr<PeerLink> PeerService::replaceLink() {
  dropLink();
  LinkOwner& owner = *this;
  link_ = std::make_shared<PeerLink>(strand_, nextGeneration_++, owner, counters_);
  linkGeneration_ = link_->generation();
  return link_;
}

// An acceptor exists only while it accepts into the current link; once
// that link is gone it has nothing to accept into, so it closes with it and
// its pending accept reports failure. The link itself closes once what the
// game sent on it has gone out.
void PeerService::dropLink() {
  role_ = kNoRole;
  keySync_ = false;
  closeAcceptor();
  linkGeneration_ = 0;
  if (!link_) return;
  link_->closeWhenSent();
  link_.reset();
}

void PeerService::closeAcceptor() {
  if (!acceptor_) return;
  boost::system::error_code ignored;
  acceptor_->close(ignored);
  acceptor_.reset();
}

// The old acceptor closes (with the old link) before the new one binds: two listeners on one
// port are refused on some systems even with address reuse.
void PeerService::startAccept(int32_t port, uint64_t operation) {
  unsigned short tcpPort = checkedPort(port);
  runOnStrand([&] {
    std::shared_ptr<PeerLink> link = replaceLink();
    tcp::endpoint endpoint(tcp::v4(), tcpPort);
    auto acceptor = std::make_unique<tcp::acceptor>(strand_);
    acceptor->open(endpoint.protocol());
    acceptor->set_option(tcp::acceptor::reuse_address(true));
    acceptor->bind(endpoint);
    acceptor->listen();
    acceptor_ = std::move(acceptor);
    acceptor_->async_accept(
        link->socket(),
        boost::asio::bind_executor(strand_, [this, link, operation](const boost::system::error_code& error) {
          onAccepted(link, operation, error);
        }));
  });
}

void PeerService::stopAccept() {
  runOnStrand([this] { closeAcceptor(); });
}

void PeerService::connect(const std::string& host, int32_t port, uint64_t operation) {
  tcp::endpoint endpoint(boost::asio::ip::make_address(host), checkedPort(port));
  runOnStrand([&] {
    std::shared_ptr<PeerLink> link = replaceLink();
    link->socket().async_connect(
        endpoint, boost::asio::bind_executor(strand_, [this, link, operation](const boost::system::error_code& error) {
          onConnected(link, operation, error);
        }));
  });
}

// One connection only: a successful accept closes the acceptor. An accept
// that a newer operation superseded reports failure to its own callback.
void PeerService::onAccepted(const std::shared_ptr<PeerLink>& link, uint64_t operation,
                             const boost::system::error_code& error) {
  if (adoptLink(link, operation, error, kAcceptedRole)) closeAcceptor();
}

void PeerService::onConnected(const std::shared_ptr<PeerLink>& link, uint64_t operation,
                              const boost::system::error_code& error) {
  adoptLink(link, operation, error, kConnectedRole);
}

// Accept and connect end alike: a failed or superseded link reports failure
// to its own operation; a current one takes the role and starts reading.
bool PeerService::adoptLink(const std::shared_ptr<PeerLink>& link, uint64_t operation,
                            const boost::system::error_code& error, int32_t role) {
  if (error || !isCurrent(*link)) {
    events_.push(LinkResultEvent{operation, false});
    return false;
  }
  boost::system::error_code ignored;
  link->socket().set_option(tcp::no_delay(true), ignored);
  role_ = role;
  events_.push(LinkResultEvent{operation, true});
  link->startReading();
  return true;
}

void PeerService::disconnect() {
  runOnStrand([this] { dropLink(); });
}

// With no connection the line is not sent at all; a link that breaks before
// the strand gets to the line drops it with the rest of its queue.
bool PeerService::send(std::string line) {
  if (role_ == kNoRole) return false;
  boost::asio::post(strand_, [this, line = std::move(line)]() mutable {
    // Held here: a send that breaks the link drops the service's hold on it.
    std::shared_ptr<PeerLink> link = link_;
    if (link && role_ != kNoRole) link->send(std::move(line));
  });
  return true;
}

bool PeerService::beginSession(uint64_t generation) {
  bool current = false;
  runOnStrand([&] {
    current = link_ && link_->generation() == generation && !link_->isClosed() && role_ != kNoRole;
    if (current) keySync_ = true;
  });
  return current;
}

void PeerService::breakLink() {
  runOnStrand([this] {
    if (link_) link_->breakLink();
  });
}

// A peer whose lines the queue can no longer take sends faster than the game
// takes them: it is cut off like one whose line never ends. What it still had
// queued goes with it: a flood is no data the game asked for, and the frame
// that takes the loss would otherwise hand the handler tens of thousands of
// texts.
bool PeerService::onLine(const PeerLink& link, std::string_view line) {
  if (!isCurrent(link)) return true;
  if (dispatchLine(line, link.generation(), events_) != LineOutcome::Refused) return true;
  events_.dropPeerLines();
  return false;
}

// A break seen here is the only disconnect the main thread does not make
// itself: it learns of it through the event, after every line received
// before the break.
void PeerService::onBroken(const PeerLink& link) {
  if (!isCurrent(link)) return;
  role_ = kNoRole;
  keySync_ = false;
  events_.push(LinkLostEvent{link.generation()});
  linkGeneration_ = 0;
  link_.reset();
}

}  // namespace pitvane::engine::net
