#pragma once
// A track whose clips may hold any scriptable playable asset; a clip made from an asset is named after
// the asset's type. Main thread.
#include "Packages/Timeline/TrackBase.h"

namespace QuarnEngine::Timeline
{
class GenericPlayableTrack : public TrackBase
{
    SCRIPT_CLASS(GenericPlayableTrack, TrackBase)

protected:
    void OnCreateClip(ScriptRuntime::Ref<TrackClip> clip) override;
};
} // namespace QuarnEngine::Timeline
