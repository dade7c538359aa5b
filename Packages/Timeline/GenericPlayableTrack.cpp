/*
 * Names a new clip after its asset's type; a clip without an asset keeps its name.
 */
#include "Packages/Timeline/GenericPlayableTrack.h"

namespace QuarnEngine::Timeline
{
void GenericPlayableTrack::OnCreateClip(ScriptRuntime::Ref<TrackClip> clip)
{
    if (ScriptRuntime::Ref<QuarnEngine::Object> asset = clip->get_asset())
        clip->set_displayName(asset->GetType()->get_Name());
}
} // namespace QuarnEngine::Timeline
