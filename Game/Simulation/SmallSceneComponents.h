#pragma once
// Four small behaviours beside the physics components. PhysicsResetKey restarts the physics world when R
// or Escape goes down (once a frame): the world is dropped, the transforms its snapshot took at start go
// back, and the world is made again in sorted order, so the restart is deterministic.
// CanvasCameraAssigner gives a world-space canvas without a camera the main camera; FaceAwayFromCamera
// turns its object's +z away from the main camera every frame; MeshAssigner holds a mesh and pushes it
// into its mesh filter. Main thread.
#include "Game/Simulation/TransformSnapshot.h"
#include "ScriptAPI/Core/MeshFilter.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/UIModule/Canvas.h"

#include <cstdint>

namespace QuarnEngine
{
class Mesh;
}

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

class CanvasCameraAssigner final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(CanvasCameraAssigner, QuarnEngine::MonoBehaviour)

public:
    // Every frame: cheap, and a canvas woken before the main camera gets it when it comes.
    void Update() { AssignCamera(); }
    // A canvas never set raises NullReferenceException; a destroyed one is looked up on this object.
    void AssignCamera();

    Ref<QuarnEngine::Canvas> canvas;
};

class FaceAwayFromCamera final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(FaceAwayFromCamera, QuarnEngine::MonoBehaviour)

public:
    // After the cameras moved in Update.
    void LateUpdate() { Face(); }
    // Without a main camera: NullReferenceException.
    void Face();
};

class MeshAssigner final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(MeshAssigner, QuarnEngine::MonoBehaviour)

public:
    Ref<QuarnEngine::Mesh> get_mesh() { return mesh; }
    void set_mesh(Ref<QuarnEngine::Mesh> value);
    void Apply();

    Ref<QuarnEngine::Mesh> mesh;
    Ref<QuarnEngine::MeshFilter> meshFilter;
};
} // namespace Brenvik
