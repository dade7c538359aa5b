#pragma once
// A clip's asset (or anything a track holds) that names the properties it animates to a property
// collector, beyond its clip's parameter curves. Main thread.
#include "Packages/Timeline/PropertyCollector.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace QuarnEngine::Playables
{
class PlayableDirector;
} // namespace QuarnEngine::Playables

namespace QuarnEngine::Timeline
{
class PropertyPreviewSource
{
    SCRIPT_INTERFACE(PropertyPreviewSource)

public:
    virtual void GatherProperties(ScriptRuntime::Ref<Playables::PlayableDirector> director,
                                  ScriptRuntime::Ref<PropertyCollector> driver) = 0;
};
} // namespace QuarnEngine::Timeline
