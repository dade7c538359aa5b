/*
 * The output depends on the track's role: the marker track its sequence currently uses yields one
 * GameObject binding, while any other track, or one without a sequence, keeps the base outputs.
 */
#include "Packages/Timeline/MarkerOnlyTrack.h"

#include "Packages/Timeline/SequenceAsset.h"

namespace QuarnEngine::Timeline
{
ScriptRuntime::Ref<System::Array<Playables::PlayableBinding>> MarkerOnlyTrack::get_outputs()
{
    ScriptRuntime::Ref<SequenceAsset> sequence = get_sequence();
    if (!sequence || sequence->get_markerTrack().Get() != this)
        return TrackBase::get_outputs();
    auto outputs = System::Array<Playables::PlayableBinding>::New(1);
    (*outputs)[0] = Playables::ScriptPlayableBinding::Create(get_name(), nullptr, ScriptRuntime::TypeOf<GameObject>());
    return outputs;
}
} // namespace QuarnEngine::Timeline
