// Ring arithmetic and reset of the lockstep exchange, and the event queue
// the ring is fed from.
#include <gtest/gtest.h>

#include <string>

#include "engine/net/event_fifo.h"
#include "engine/net/line_dispatch.h"
#include "engine/net/lockstep_ring.h"

namespace pitvane::engine::net {
namespace {

TEST(LockstepRing, FirstThreeFramesPlayZeroWordsThenTheWordSentForThem) {
  LockstepRing ring;
  ring.storeRemote(5, 123);
  ring.reset();
  EXPECT_EQ(ring.position(), 0);
  for (int32_t frame = 0; frame < 3; ++frame) {
    EXPECT_EQ(ring.sendSlot(), frame + 3);
    ring.storeLocal(ring.sendSlot(), 100 + frame);
    EXPECT_EQ(ring.take(), (KeyPair{0, 0})) << frame;
  }
  // The fourth frame plays the first frame's word, but only with the peer's.
  EXPECT_EQ(ring.take(), std::nullopt);
  ring.storeRemote(3, 200);
  EXPECT_EQ(ring.take(), (KeyPair{100, 200}));
  // The old word from before the reset was forgotten.
  EXPECT_EQ(ring.slot(5).remote, kNoWord);
}

TEST(LockstepRing, SlotsWrapAroundAndWordsForLaterSlotsWait) {
  LockstepRing ring;
  ring.reset();
  for (int32_t frame = 0; frame < 40; ++frame) {
    int32_t slot = ring.sendSlot();
    EXPECT_EQ(slot, (frame + 3) % 8);
    ring.storeLocal(slot, frame);
    ring.storeRemote(slot, -frame - 2);
    std::optional<KeyPair> pair = ring.take();
    ASSERT_TRUE(pair);
    if (frame >= 3) {
      EXPECT_EQ(*pair, (KeyPair{frame - 3, -(frame - 3) - 2}));
    }
    EXPECT_EQ(ring.position(), (frame + 1) % 8);
  }
  // A word for a slot further ahead is kept until its frame comes.
  LockstepRing ahead;
  ahead.storeRemote(4, 9);
  ahead.storeRemote(3, 8);
  ahead.storeLocal(3, 1);
  ahead.storeLocal(4, 2);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(ahead.take());
  EXPECT_EQ(ahead.take(), (KeyPair{1, 8}));
  EXPECT_EQ(ahead.take(), (KeyPair{2, 9}));
  EXPECT_EQ(ahead.take(), std::nullopt);
}

TEST(EventFifo, LockstepTakeLeavesTextsAndResultsInOrder) {
  EventFifo fifo;
  fifo.push(TextEvent{"one"});
  ASSERT_EQ(dispatchLine("k,5,3", 7, fifo), LineOutcome::Queued);
  fifo.push(LinkResultEvent{1, true});
  ASSERT_EQ(dispatchLine("ok_sync", 7, fifo), LineOutcome::Queued);
  ASSERT_EQ(dispatchLine("s,two", 7, fifo), LineOutcome::Queued);
  ASSERT_EQ(dispatchLine("start_sync", 7, fifo), LineOutcome::Queued);
  EXPECT_EQ(dispatchLine("k,5,8", 7, fifo), LineOutcome::Ignored);
  EXPECT_EQ(dispatchLine("bogus", 7, fifo), LineOutcome::Ignored);

  std::deque<PeerEvent> lockstep = fifo.takeLockstep();
  ASSERT_EQ(lockstep.size(), 3u);
  EXPECT_EQ(std::get<KeysEvent>(lockstep[0]).keys, 5);
  EXPECT_FALSE(std::get<ResetEvent>(lockstep[1]).reply);
  EXPECT_TRUE(std::get<ResetEvent>(lockstep[2]).reply);

  std::deque<PeerEvent> rest = fifo.takeAll();
  ASSERT_EQ(rest.size(), 3u);
  EXPECT_EQ(std::get<TextEvent>(rest[0]).text, "one");
  EXPECT_EQ(std::get<LinkResultEvent>(rest[1]).operation, 1u);
  EXPECT_EQ(std::get<TextEvent>(rest[2]).text, "two");
  EXPECT_EQ(fifo.size(), 0u);
}

// A link's result is handed over alone at the end of a take: what the link
// brought after it (a session request, a text) waits for the next frame.
TEST(EventFifo, TakeStopsAfterTheFirstLinkResult) {
  EventFifo fifo;
  fifo.push(TextEvent{"before"});
  fifo.push(LinkResultEvent{2, true});
  ASSERT_EQ(dispatchLine("start_sync", 7, fifo), LineOutcome::Queued);
  ASSERT_EQ(dispatchLine("s,after", 7, fifo), LineOutcome::Queued);

  std::deque<PeerEvent> first = fifo.takeThroughLinkResult();
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(std::get<TextEvent>(first[0]).text, "before");
  EXPECT_EQ(std::get<LinkResultEvent>(first[1]).operation, 2u);

  std::deque<PeerEvent> second = fifo.takeThroughLinkResult();
  ASSERT_EQ(second.size(), 2u);
  EXPECT_TRUE(std::get<ResetEvent>(second[0]).reply);
  EXPECT_EQ(std::get<TextEvent>(second[1]).text, "after");
  EXPECT_TRUE(fifo.takeThroughLinkResult().empty());
}

// A peer's lines queue up to a count and their texts up to a size in bytes;
// past either the line is refused. Results and losses always get in, and
// what the main thread takes out makes room again.
TEST(EventFifo, APeersLinesAreBoundedByCountAndTextBytes) {
  const std::string longText(kMaxLineBytes - 2, 'x');
  struct Case {
    const char* name;
    std::string line;
    std::size_t fitting;
  };
  for (const Case& c : {Case{"keys", "k,1,3", kMaxQueuedPeerLines}, Case{"resets", "ok_sync", kMaxQueuedPeerLines},
                        Case{"short texts", "s,x", kMaxQueuedPeerLines},
                        Case{"long texts", "s," + longText, kMaxQueuedTextBytes / longText.size()}}) {
    SCOPED_TRACE(c.name);
    EventFifo fifo;
    for (std::size_t i = 0; i < c.fitting; ++i) ASSERT_EQ(dispatchLine(c.line, 7, fifo), LineOutcome::Queued);
    EXPECT_EQ(dispatchLine(c.line, 7, fifo), LineOutcome::Refused);
    EXPECT_EQ(dispatchLine("bogus", 7, fifo), LineOutcome::Ignored);
    EXPECT_TRUE(fifo.push(LinkResultEvent{1, true}));
    EXPECT_TRUE(fifo.push(LinkLostEvent{7}));
    EXPECT_EQ(fifo.size(), c.fitting + 2);
    EXPECT_EQ(fifo.takeThroughLinkResult().size(), c.fitting + 1);
    EXPECT_EQ(dispatchLine(c.line, 7, fifo), LineOutcome::Queued);
  }
}

// The wait takes only keys and resets; that frees their room as well.
TEST(EventFifo, TakingKeysForTheWaitMakesRoom) {
  EventFifo fifo;
  for (std::size_t i = 0; i + 1 < kMaxQueuedPeerLines; ++i)
    ASSERT_EQ(dispatchLine("s,x", 7, fifo), LineOutcome::Queued);
  ASSERT_EQ(dispatchLine("k,1,3", 7, fifo), LineOutcome::Queued);
  EXPECT_EQ(dispatchLine("k,2,4", 7, fifo), LineOutcome::Refused);
  EXPECT_EQ(fifo.takeLockstep().size(), 1u);
  EXPECT_EQ(dispatchLine("k,2,4", 7, fifo), LineOutcome::Queued);
  EXPECT_EQ(fifo.takeLockstep().size(), 1u);
  EXPECT_TRUE(fifo.takeLockstep().empty());
}

// Cutting a peer off forgets its queued lines and nothing else.
TEST(EventFifo, DroppingPeerLinesKeepsResultsAndLosses) {
  EventFifo fifo;
  ASSERT_EQ(dispatchLine("s,one", 7, fifo), LineOutcome::Queued);
  fifo.push(LinkResultEvent{3, true});
  ASSERT_EQ(dispatchLine("k,1,3", 7, fifo), LineOutcome::Queued);
  ASSERT_EQ(dispatchLine("start_sync", 7, fifo), LineOutcome::Queued);
  fifo.push(LinkLostEvent{7});
  fifo.dropPeerLines();
  std::deque<PeerEvent> left = fifo.takeAll();
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(std::get<LinkResultEvent>(left[0]).operation, 3u);
  EXPECT_EQ(std::get<LinkLostEvent>(left[1]).generation, 7u);
  for (std::size_t i = 0; i < kMaxQueuedPeerLines; ++i) ASSERT_EQ(dispatchLine("s,x", 7, fifo), LineOutcome::Queued);
}

}  // namespace
}  // namespace pitvane::engine::net
