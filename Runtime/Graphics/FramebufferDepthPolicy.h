#pragma once
// Whether the main framebuffer's depth is memoryless (never stored), from the player setting
// "framebufferDepthMemorylessMode": 0 never, 1 always, 2 automatic. In automatic mode the depth is
// memoryless until the game needs it stored (a pixel grab from a framebuffer with memoryless depth
// turns the automatic choice off) and again after the next scene unload. The setting lives above
// this library: the player settings install the source of the mode (none answers 0) and the
// scene-unload handler with InstallFramebufferDepthPolicy. A device with memoryless storage reads
// these answers when it makes the framebuffer; the OpenGL ES device has none.
//
// Threads: main thread.
#include <cstdint>

enum class FramebufferDepthMemorylessMode : int32_t
{
    Never = 0,
    Always = 1,
    Automatic = 2,
};

using FramebufferDepthMemorylessModeSource = int32_t (*)();
// Installs the mode's source and registers the scene-unload handler (null removes both); the flag
// starts true. Returns the source it replaced.
FramebufferDepthMemorylessModeSource InstallFramebufferDepthPolicy(FramebufferDepthMemorylessModeSource source);

// The automatic mode's flag (true at start and after every scene unload).
bool& GetAutoMemorylessDepthAllowed();
void SetAutoMemorylessDepthAllowed(bool allowed);
// Mode 1, or mode 2 while `autoAllowed`.
bool UseMemorylessFramebufferDepth(bool autoAllowed);
// Mode 1.
bool IsMemorylessFramebufferDepthForced();
// A device grabbing pixels while the current target is a framebuffer with memoryless depth: warns
// when the mode forces memoryless depth, and turns the automatic choice off in every mode.
void OnGrabFromMemorylessFramebufferDepth();
