#pragma once
// The checks every script native makes before it touches a graph, a playable or a playable output:
// the object of a live handle; the null handle raises NullReferenceException and a dead one
// ArgumentException into the script caller (raising unwinds, so a failed check ends the native
// before it changes anything).
//
// Threads: main thread.
#include "Runtime/Director/Core/HandleNode.h"

class Playable;
class PlayableGraph;
class PlayableOutput;

inline constexpr const char* kPlayableOutputNullMessage = "The PlayableOutput is null.";
inline constexpr const char* kPlayableOutputInvalidMessage =
    "The PlayableOutput is invalid. It has either been Disposed or was never created.";

PlayableOutput& PlayableOutputOrRaise(const PlayableOutputHandle* handle);

inline constexpr const char* kPlayableGraphNullMessage = "The PlayableGraph is null.";
inline constexpr const char* kPlayableGraphInvalidMessage =
    "The PlayableGraph is invalid. It has either been Disposed or was never created.";
inline constexpr const char* kPlayableNullMessage = "The Playable is null.";
inline constexpr const char* kPlayableInvalidMessage =
    "The Playable is invalid. It has either been Disposed or was never created.";

PlayableGraph& PlayableGraphOrRaise(const PlayableGraphHandle* handle);
// Null for the null handle. A playable its graph has destroyed but still holds counts as dead
// already: nothing may reconnect or restart it.
Playable* PlayableOrNullOrRaise(const PlayableHandle* handle);
// The null handle raises ArgumentNullException.
Playable& PlayableOrRaise(const PlayableHandle* handle);
