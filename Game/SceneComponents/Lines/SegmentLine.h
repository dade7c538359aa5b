#pragma once
// SegmentLine: the current segment of a segment source, drawn with the engine's line renderer on the same object in
// scene units at each refresh (no segment: the line keeps its points). Main thread.
#include "Game/SceneComponents/Lines/ISegmentSource.h"
#include "Libraries/LevelModel/Messages/PackedSegment.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/LineRenderer.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Transform.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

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
