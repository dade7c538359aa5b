#pragma once
// PathStripMesh: a band of quads of constant width along the PolylinePath on this object or an ancestor,
// handed to this object's MeshFilter as a new shared mesh at every build (the old one destroyed). Each
// working point of the path (in world space, with caps and extensions for an open path) gives a left and
// a right vertex; UV channel 0 runs along the band (u = distance x uvScale), channel 1 marks the start and
// end caps (empty for a closed path and for a band without caps). Consecutive working points that
// coincide are merged first; fewer than two distinct points give an empty mesh. Built at the end of the
// initialisation, one frame after the scene start sequencer activates it, and at each path change while
// the level's state is stopped; every build raises GeometryEvents.GeometryRebuilt. Main thread.
#include "Game/LevelData/PolylinePath.h"
#include "Libraries/StandardScripts/Tasks/TaskBehaviour.h"
#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/Core/MeshFilter.h"
#include "ScriptAPI/Core/Vector3.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;
class StateBroadcaster;

enum class StripOrientation : int32_t
{
    Flat = 0,
    Upright = 1,
};

class PathStripMesh final : public Ostrevan::TaskBehaviour
{
    SCRIPT_CLASS(PathStripMesh, Ostrevan::TaskBehaviour)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    Ref<System::Collections::IEnumerator> RunRoutine(int32_t argument) override;
    void Start();
    void OnPathChanged();
    void Build();

    // (-y, x) of b - a, normalised; Upright turns it 90 degrees about the segment.
    QuarnEngine::Vector3 ComputeSegmentNormal(QuarnEngine::Vector2 a, QuarnEngine::Vector2 b);
    // (u, v) to uv0, or (u, v) turned by angle degrees about (0.5, 0.5) to uv1.
    static void AddUv(Ref<System::Collections::Generic::List<QuarnEngine::Vector2>> uv0,
                      Ref<System::Collections::Generic::List<QuarnEngine::Vector2>> uv1, bool toChannel1, float u,
                      float v, float angle);
    // Per-triangle tangent accumulation over UV channel 0, orthonormalised against the normals; a
    // triangle whose UVs span no area adds nothing.
    static void CalculateTangents(Ref<QuarnEngine::Mesh> mesh);

    float width = 0.5f;
    float startExtension = 0.0f;
    float endExtension = 0.0f;
    float uvScale = 1.0f;
    float startCapFactor = 0.5f;
    float endCapFactor = 0.5f;
    StripOrientation orientation = StripOrientation::Flat;
    float primaryOffset = 0.0f;
    float secondaryOffset = 0.0f;
    Ref<PolylinePath> path;
    Ref<QuarnEngine::MeshFilter> meshFilter;
    Ref<StateBroadcaster> stateSource;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
};
} // namespace Brenvik

SCRIPT_ENUM(Brenvik::StripOrientation)
