#pragma once
// A track that only holds child tracks, of any type and at any depth; muting it mutes everything below
// it. It compiles no clips and has no outputs. Main thread.
#include "Packages/Timeline/ChildTracksAttribute.h"
#include "Packages/Timeline/ClipTypeAttribute.h"
#include "Packages/Timeline/TrackBase.h"

namespace QuarnEngine::Timeline
{
class SCRIPT_ATTR(ClipTypeAttribute(typeof(QuarnEngine::Timeline::TrackBase)))
    SCRIPT_ATTR(ChildTracksAttribute(2147483647)) TrackGroup final : public TrackBase
{
    SCRIPT_CLASS(TrackGroup, TrackBase)

public:
    ScriptRuntime::Ref<System::Array<Playables::PlayableBinding>> get_outputs() override;

protected:
    bool CanCompileClips() override { return false; }
};
} // namespace QuarnEngine::Timeline
