#pragma once
// ScrollingLine: a line drawn with the engine's line renderer on the same object, from its own position to its child
// "End", whose texture scrolls at scrollSpeed repetitions per second of real time; SetEnds places both ends (the
// line 0.125 in front of them) and tiles the texture by the length (one repetition per 2 x tileLength). Without its
// line renderer or its End child it logs one error naming the object at start-up and draws nothing. Main thread.
#include "Libraries/LevelModel/Messages/PackedSegment.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/LineRenderer.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Transform.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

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
} // namespace Brenvik
