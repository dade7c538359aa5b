/*
 * Keeps a fixed table of manager pointers beside the type records expected for them, both indexed
 * by slot. Initialisation fills the type half by class name; SetManagerInContext fills the pointer
 * half one slot at a time, and the getters read it back behind the same range check. The playing
 * flag is separate from the table and atomic.
 */
#include "Runtime/BaseClasses/ManagerContext.h"

#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"

#include <atomic>

namespace ManagerContextCpp
{
// The order must match ManagerSlot, since the slot number is the index: slot 7 is TimeManager.
constexpr const char* kManagerClassNames[kManagerCount] = {
    "PlayerSettings",
    "InputManager",
    "TagManager",
    "AudioManager",
    "ScriptMapper",
    "MonoManager",
    "GraphicsSettings",
    "TimeManager",
    "DelayedCallManager",
    "PhysicsManager",
    "BuildSettings",
    "QualitySettings",
    "ResourceManager",
    "NavMeshProjectSettings",
    "Physics2DSettings",
    "ClusterInputManager",
    "RuntimeInitializeOnLoadManager",
    "QuarnConnectSettings",
    "StreamingManager",
    "VFXManager",
    "OcclusionCullingSettings",
    "RenderSettings",
    "LightmapSettings",
    "NavMeshSettings",
};

// Zero-initialised before any code runs, so the table reads empty during static initialisation.
ManagerContext s_Context;
// Read from job workers; only a host that stops the world writes it.
std::atomic<bool> s_IsPlaying{true};

// Slots are signed, so both ends are tested: -1 and 24 fail, 0 and 23 pass.
bool IsValidSlot(int32_t slot)
{
    return slot >= 0 && slot < kManagerCount;
}
} // namespace ManagerContextCpp

const char* GetManagerClassName(int32_t slot)
{
    using namespace ManagerContextCpp;
    return IsValidSlot(slot) ? kManagerClassNames[slot] : nullptr;
}

void InitializeManagerContext()
{
    using namespace ManagerContextCpp;
    const TypeManager& types = GetTypeManager();
    for (int32_t slot = 0; slot < kManagerCount; ++slot)
        s_Context.m_ManagerTypes[slot] = types.FindTypeByName(kManagerClassNames[slot], false);
}

Object* GetManagerFromContext(int32_t slot)
{
    return GetManagerPtrFromContext(slot);
}

Object* GetManagerPtrFromContext(int32_t slot)
{
    using namespace ManagerContextCpp;
    return IsValidSlot(slot) ? s_Context.m_Managers[slot] : nullptr;
}

bool IsManagerInContext(int32_t slot)
{
    return GetManagerPtrFromContext(slot) != nullptr;
}

void SetManagerInContext(int32_t slot, Object* manager)
{
    using namespace ManagerContextCpp;
    QUARN_FAIL_RETURN_IF(!IsValidSlot(slot), , Format("Manager slot %d is out of range", slot).c_str());
    // Only the pointer is stored: the previous manager is not deleted, and null empties the slot.
    s_Context.m_Managers[slot] = manager;
}

const ManagerContext& GetManagerContext()
{
    return ManagerContextCpp::s_Context;
}

bool IsPlaying()
{
    // Relaxed order covers the flag alone; a reader must not infer that other writes made before
    // it are visible.
    return ManagerContextCpp::s_IsPlaying.load(std::memory_order_relaxed);
}

void SetIsPlaying(bool playing)
{
    ManagerContextCpp::s_IsPlaying.store(playing, std::memory_order_relaxed);
}
