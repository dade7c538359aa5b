#pragma once
// PhysicsResetKey restarts the physics world when R or Escape goes down (once a frame): the world is dropped, the
// transforms its snapshot took at start go back, and the world is made again in sorted order, so the restart is
// deterministic. Main thread.
#include "Game/Simulation/TransformSnapshot.h"
#include "ScriptAPI/Core/MeshFilter.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/UIModule/Canvas.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class PhysicsResetKey final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(PhysicsResetKey, QuarnEngine::MonoBehaviour)

public:
    static constexpr int32_t kResetKey = 114; // R
    static constexpr int32_t kEscapeKey = 27;

    void Start() { Prepare(); }
    void Update() { CheckKeys(); }
    // The snapshot of this object (added when missing) records its transforms.
    void Prepare();
    void CheckKeys();
    void ResetPhysics();

    Ref<TransformSnapshot> snapshot;
};
} // namespace Brenvik
