#pragma once
// The player's rendering step (the FinishFrameRendering slot): once per frame the cameras' motion-vector matrices move
// on (when a camera wants motion vectors), then the off-screen cameras render, then the back buffer with display 0's
// cameras, the display hooks and, until it is done, the splash screen. On the null device ("-nographics") the step
// draws nothing and says so once; on a lost device it skips the frame with a warning. The present step (the
// PresentAfterDraw slot) then ends the device's frame and presents it: both devices present right after drawing, and
// a threaded device's next frame waits there for the worker to have presented this one.
//
// Threads: main thread.

// Fills the slots (engine start-up) and gives the director its frame test, so graphs of the render-image
// phase advance only on frames this step draws.
void RegisterPlayerRenderingStep();
// Whether the rendering step draws this frame: a render manager and a graphics device that is neither the
// null device nor lost.
bool PlayerRendersFrame();
// The steps themselves.
void PlayerFinishFrameRendering();
void PlayerPresentAfterDraw();
// The null device's one notice is given again on the next frame, and the splash screen starts afresh
// (tests, a new run).
void ResetPlayerRenderingNotice();
