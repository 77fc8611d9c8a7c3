// How far the test program's lockstep play has got, shared by the recorded
// link (which counts the frames) and the scripted input (which can be keyed
// to them, since a linked game's first lockstep frame comes at a frame
// number that depends on when the peer arrived).
#pragma once

namespace pitvane::test {

// Frames whose two words came from the lockstep exchange so far.
int lockstepFramesPlayed();

// Frames read from the local devices since the last lockstep frame, once
// lockstep play has begun (0 before it, and while it lasts): the frames
// after the peer left.
int framesAfterLockstep();

// Whether a host or join request the game made awaits its result, which
// the network threads deliver at no fixed frame.
bool linkResultAwaited();

}  // namespace pitvane::test
