/*
 * Decides whether the main framebuffer's depth is memoryless by combining the mode read from an
 * installed callback with one flag that drops on a pixel grab and returns on scene unload. The
 * source is asked afresh for each answer, so a change in what it returns counts at once, while the
 * flag lasts between calls.
 */
#include "Runtime/Graphics/FramebufferDepthPolicy.h"

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Logging/LogAssert.h"

namespace FramebufferDepthPolicyCpp
{
FramebufferDepthMemorylessModeSource s_Source = nullptr;
bool s_AutoAllowed = true;

FramebufferDepthMemorylessMode Mode()
{
    // Without a source the mode reads as Never, whatever the flag says.
    return s_Source != nullptr ? static_cast<FramebufferDepthMemorylessMode>(s_Source())
                               : FramebufferDepthMemorylessMode::Never;
}

void OnSceneUnloaded(int32_t)
{
    s_AutoAllowed = true;
}
} // namespace FramebufferDepthPolicyCpp

FramebufferDepthMemorylessModeSource InstallFramebufferDepthPolicy(FramebufferDepthMemorylessModeSource source)
{
    using namespace FramebufferDepthPolicyCpp;
    const FramebufferDepthMemorylessModeSource previous = s_Source;
    CallbackArray<int32_t>& unloaded = GetGlobalCallbacks().sceneUnloaded;
    // Unregistering first keeps the handler registered at most once when one non-null source
    // replaces another.
    if (s_Source != nullptr)
        unloaded.Unregister(&OnSceneUnloaded);
    s_Source = source;
    s_AutoAllowed = true;
    if (source != nullptr)
        unloaded.Register(&OnSceneUnloaded);
    return previous;
}

bool& GetAutoMemorylessDepthAllowed()
{
    return FramebufferDepthPolicyCpp::s_AutoAllowed;
}

void SetAutoMemorylessDepthAllowed(bool allowed)
{
    FramebufferDepthPolicyCpp::s_AutoAllowed = allowed;
}

bool UseMemorylessFramebufferDepth(bool autoAllowed)
{
    const FramebufferDepthMemorylessMode mode = FramebufferDepthPolicyCpp::Mode();
    // Mode 1 ignores the argument. The stored flag is not read here, so the caller has to pass it
    // in.
    return mode == FramebufferDepthMemorylessMode::Always ||
           (mode == FramebufferDepthMemorylessMode::Automatic && autoAllowed);
}

bool IsMemorylessFramebufferDepthForced()
{
    return FramebufferDepthPolicyCpp::Mode() == FramebufferDepthMemorylessMode::Always;
}

void OnGrabFromMemorylessFramebufferDepth()
{
    if (IsMemorylessFramebufferDepthForced())
        WarningString("Metal: Cannot grab pixels into RenderTexture if current render target is framebuffer with "
                      "memoryless depth, because this would require depth store (In PlayerSettings change Memoryless "
                      "Depth to 'Unused' or 'Automatic')");
    SetAutoMemorylessDepthAllowed(false);
}
