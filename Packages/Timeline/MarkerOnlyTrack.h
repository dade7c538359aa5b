#pragma once
// A track that holds markers only; every timeline has one as its marker track, whose output binds to a
// game object. Main thread.
#include "Packages/Timeline/BindingTypeAttribute.h"
#include "Packages/Timeline/TrackBase.h"
#include "ScriptAPI/Core/GameObject.h"

namespace QuarnEngine::Timeline
{
class SCRIPT_ATTR(BindingTypeAttribute(typeof(QuarnEngine::GameObject))) MarkerOnlyTrack final : public TrackBase
{
    SCRIPT_CLASS(MarkerOnlyTrack, TrackBase)

public:
    // The timeline's own marker track: one script output named after it, without a key, binding a game
    // object; any other: the base outputs.
    ScriptRuntime::Ref<System::Array<Playables::PlayableBinding>> get_outputs() override;
};
} // namespace QuarnEngine::Timeline
