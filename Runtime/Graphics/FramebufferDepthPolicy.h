#pragma once
// Whether the main framebuffer's depth is memoryless (never stored), from the player setting
// "framebufferDepthMemorylessMode": 0 never, 1 always, 2 automatic: memoryless until a pixel grab
// from such a framebuffer needs the depth stored, and again after the next scene unload. The
// player settings, above this library, install the mode's source (InstallFramebufferDepthPolicy).
// A device with memoryless storage reads these answers; the OpenGL ES device has none.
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
