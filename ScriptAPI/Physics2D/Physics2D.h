#pragma once
// QuarnEngine.Physics2D: the engine's 2D physics settings as game code reads and changes them:
// gravity, whether queries report trigger colliders, and the layer collision matrix. Every member
// asks the engine's 2D physics settings afresh. Main thread.
#include "ScriptAPI/Vector2.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine
{
class Physics2D final : public System::Object
{
    SCRIPT_CLASS(Physics2D, System::Object)

public:
    // Every layer bit but bit 2 (the layer that ignores ray casts).
    static constexpr int32_t DefaultRaycastLayers = -5;

    static Vector2 get_gravity();
    // Replaces the gravity of the next simulation steps; a NaN or infinite component is refused
    // with a warning and the old gravity kept.
    static void set_gravity(Vector2 value);
    static bool get_queriesHitTriggers();
    // True when collisions between the two layers are switched off. A layer outside 0..31 raises
    // ArgumentOutOfRangeException for it (the first layer is checked first).
    static bool GetIgnoreLayerCollision(int32_t layer1, int32_t layer2);

private:
    // The class's one-time initialisation, run by every static member first (the runtime has no
    // static constructors).
    static void EnsureClassInitialized();
    static inline bool s_ClassInitialized = false;
};
} // namespace QuarnEngine
