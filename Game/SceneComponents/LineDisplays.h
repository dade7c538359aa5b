#pragma once
// Lines drawn with the engine's line renderer on the same object.
// ScrollingLine: a line from its own position to its child "End" whose texture scrolls at scrollSpeed
// repetitions per second of real time; SetEnds places both ends (the line 0.125 in front of them) and
// tiles the texture by the length (one repetition per 2 x tileLength). Without its line renderer or
// its End child it logs one error naming the object at start-up and draws nothing.
// SegmentLine: the current segment of a segment source, drawn in scene units at each refresh (no
// segment: the line keeps its points). Main thread.
#include "Libraries/LevelModel/Messages/PackedSegment.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/LineRenderer.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Transform.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

// What a segment line draws: the level scene's current segment, or none.
class ISegmentSource
{
    SCRIPT_INTERFACE(ISegmentSource)

public:
    virtual Ref<KolvaneProtocolBuffersModel::PackedSegment> GetCurrentSegment() = 0;
};

class ScrollingLine final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(ScrollingLine, QuarnEngine::MonoBehaviour)

public:
    void Ctor();
    void Start();
    void OnDestroy();
    void Update();
    void UpdateOffset();
    void UpdateTiling();
    void SetEnds(float startX, float startY, float startZ, float endX, float endY, float endZ);

    Ref<QuarnEngine::LineRenderer> line;
    Ref<QuarnEngine::Transform> end;
    Ref<QuarnEngine::Material> lineMaterial;
    float scrollSpeed = 1.0f;
    float tileLength = 1.0f;

    SCRIPT_HIDDEN static constexpr const char* kEndName = "End";
    SCRIPT_HIDDEN static constexpr const char* kTextureName = "_MainTex";
    SCRIPT_HIDDEN static constexpr float kLineLift = 0.125f;
};

class SegmentLine final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(SegmentLine, Ostrevan::ExtendedBehaviour)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<QuarnEngine::LineRenderer> line;
    Ref<ISegmentSource> segmentSource;

    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> InitializeSteps();
};
} // namespace Brenvik
