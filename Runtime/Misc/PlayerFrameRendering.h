#pragma once
// The player's frame-rendering flag: whether this frame renders and presents. The shell's frame routine
// sets it before each frame to the negation of its skip-rendering request (this shell never skips, so it
// stays true); the frame-complete and post-present steps call the XR frame hooks only while it is set.
//
// Threads: main thread.

bool IsFrameRenderingEnabled();
void SetFrameRenderingEnabled(bool enabled);
