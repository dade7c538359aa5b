/*
 * Answers the output query with the shared none value of the playable binding type.
 */
#include "Packages/Timeline/TrackGroup.h"

namespace QuarnEngine::Timeline
{
ScriptRuntime::Ref<System::Array<Playables::PlayableBinding>> TrackGroup::get_outputs()
{
    return Playables::PlayableBinding::get_None();
}
} // namespace QuarnEngine::Timeline
