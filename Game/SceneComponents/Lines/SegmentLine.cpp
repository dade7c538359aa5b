/*
 * Draws the segment supplied by an ISegmentSource as a two-point line. InitializeSteps waits for
 * the base set-up and the source lookup before it fetches the line renderer, and OnRefresh needs
 * both. Each refresh asks the source again, so no segment is held between refreshes.
 */
#include "Game/SceneComponents/Lines/SegmentLine.h"

#include "Game/LevelData/ModelUnits.h"
#include "Game/SceneComponents/Lines/ISegmentSource.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Time.h"

#include <cmath>
#include <string>

namespace Brenvik
{
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

Ref<System::Object> SegmentLine::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> SegmentLine::InitializeSteps()
{
    co_yield Ostrevan::RoutineSet::Of(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                      Ref<System::Object>(ResolveComponent<ISegmentSource>(this, segmentSource)));
    line = GetComponent<QuarnEngine::LineRenderer>();
}

void SegmentLine::OnRefresh()
{
    Ostrevan::ExtendedBehaviour::OnRefresh();
    // A missing source is an error and throws, unlike a source that has no current segment.
    if (!segmentSource)
        ScriptRuntime::ThrowNullReference();
    Ref<KolvaneProtocolBuffersModel::PackedSegment> segment = segmentSource->GetCurrentSegment();
    if (!segment)
        return;
    // Points 0 and 1 are the segment's start and end, converted from model units.
    line->SetPosition(0, ModelUnits::ToScenePoint(segment->GetStart()));
    line->SetPosition(1, ModelUnits::ToScenePoint(segment->GetEnd()));
}
} // namespace Brenvik
