// The socket side of the peer link: the I/O service and its three worker
// threads, the listening acceptor and the current link. Every state change
// runs on one strand; the main thread's operations run there too and wait
// for it, so a socket set-up error reaches the caller and no completion of
// an older link can slip between the steps of a newer one. `role` and
// `keySync` are atomics the main thread may read at any time.
//
// Results for the main thread (accept and connect outcomes, received lines,
// a link lost on the network side) go into the event FIFO in the order the
// strand saw them.
#pragma once
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/event_fifo.h"
#include "engine/net/peer_link.h"

namespace pitvane::engine::net {

inline constexpr int32_t kNoRole = -1;
inline constexpr int32_t kAcceptedRole = 0;
inline constexpr int32_t kConnectedRole = 1;

class PeerService final : private LinkOwner {
 public:
  explicit PeerService(EventFifo& events);
  ~PeerService();
  PeerService(const PeerService&) = delete;
  PeerService& operator=(const PeerService&) = delete;

  // Listens on every IPv4 address at `port` (address reuse on) for one peer;
  // the outcome arrives as a LinkResultEvent for `operation`. Replaces the
  // current link. Throws boost::system::system_error when the port cannot be
  // opened, bound or listened on.
  void startAccept(int32_t port, uint64_t operation);
  void stopAccept();
  // Connects to a numeric address (IPv4 or IPv6; no name lookup). Replaces
  // the current link. Throws boost::system::system_error for a host that is
  // not an address or a port out of range.
  void connect(const std::string& host, int32_t port, uint64_t operation);
  // Drops the current link at once; a pending accept or connect on it
  // reports failure. Connecting or accepting anew drops it the same way.
  void disconnect();
  // Queues a line on the current link; false (nothing sent) with no
  // connection.
  bool send(std::string line);
  // Drops the current link as a network failure would (the main thread
  // learns of it through a LinkLostEvent): for a peer that stays connected
  // but has stopped playing.
  void breakLink();

  int32_t role() const { return role_.load(); }
  bool keySync() const { return keySync_.load(); }
  void stopKeySync() { keySync_ = false; }
  // Key synchronisation turns on for the link of `generation`, if that link
  // is still the connected one. False when the reset came from a link that
  // has been replaced or lost since.
  bool beginSession(uint64_t generation);
  // The generation of the current link (0 when there is none).
  uint64_t linkGeneration() const { return linkGeneration_.load(); }

  const WireCounters& counters() const { return counters_; }

 private:
  bool onLine(const PeerLink& link, std::string_view line) override;
  void onBroken(const PeerLink& link) override;

  template <class Work>
  void runOnStrand(Work&& work);
  std::shared_ptr<PeerLink> replaceLink();
  void dropLink();
  void closeAcceptor();
  bool isCurrent(const PeerLink& link) const { return link_ && link_.get() == &link && !link.isClosed(); }
  void onAccepted(const std::shared_ptr<PeerLink>& link, uint64_t operation, const boost::system::error_code& error);
  void onConnected(const std::shared_ptr<PeerLink>& link, uint64_t operation, const boost::system::error_code& error);
  bool adoptLink(const std::shared_ptr<PeerLink>& link, uint64_t operation, const boost::system::error_code& error,
                 int32_t role);

  boost::asio::io_context io_;
  Strand strand_;
  EventFifo& events_;
  WireCounters counters_;
  // Strand-only state.
  std::shared_ptr<PeerLink> link_;
  std::unique_ptr<boost::asio::ip::tcp::acceptor> acceptor_;
  uint64_t nextGeneration_ = 1;
  // Read anywhere, written on the strand (keySync also by stopKeySync).
  std::atomic<int32_t> role_{kNoRole};
  std::atomic<bool> keySync_{false};
  std::atomic<uint64_t> linkGeneration_{0};
  std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work_;
  std::vector<std::thread> workers_;
};

}  // namespace pitvane::engine::net
