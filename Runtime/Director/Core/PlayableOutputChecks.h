#pragma once
// The check every script native makes before it touches a playable output: the output of a live
// handle; the null handle raises NullReferenceException and a dead one ArgumentException into the
// script caller (raising unwinds, so a failed check ends the native before it changes anything).
//
// Threads: main thread.
#include "Runtime/Director/Core/HandleNode.h"

class PlayableOutput;

inline constexpr const char* kPlayableOutputNullMessage = "The PlayableOutput is null.";
inline constexpr const char* kPlayableOutputInvalidMessage =
    "The PlayableOutput is invalid. It has either been Disposed or was never created.";

PlayableOutput& PlayableOutputOrRaise(const PlayableOutputHandle* handle);
