/*
 * Places the game camera at this object's x and y when the scene start sequence is complete.
 * InitializeSteps waits for the base set-up and both lookups, then moves the camera at once or
 * leaves it to the sequencer's Completed event. OnDestroy removes that handler.
 */
#include "Game/SceneComponents/CameraStartMarker.h"

#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Renderer.h"
#include "ScriptAPI/Core/Transform.h"

namespace Brenvik
{
using QuarnEngine::Quaternion;
using QuarnEngine::Vector3;

Ref<System::Object> CameraStartMarker::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> CameraStartMarker::InitializeSteps()
{
    co_yield Ostrevan::RoutineSet::Of3(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                       Ref<System::Object>(ResolveComponent<GameCamera>(this, cameraRig)),
                                       Ref<System::Object>(ResolveComponent<SceneStartSequencer>(this, sequencer)));
    if (!sequencer)
        co_return;
    // The state is tested first so that a marker initialised after the sequence has ended does not
    // wait for an event already raised.
    if (sequencer->get_State() == SequencerState::Done)
        MoveCamera();
    else
        sequencer->add_Completed(System::Action<>::Bind<&CameraStartMarker::MoveCamera>(this));
}

void CameraStartMarker::OnDestroy()
{
    Ostrevan::ExtendedBehaviour::OnDestroy();
    if (sequencer)
        sequencer->remove_Completed(System::Action<>::Bind<&CameraStartMarker::MoveCamera>(this));
}

void CameraStartMarker::MoveCamera()
{
    // A missing sequencer ends the set-up quietly, but a missing camera throws here.
    if (!cameraRig)
        ScriptRuntime::ThrowNullReference();
    const Vector3 position = get_transform()->get_position();
    cameraRig->SetPosition(position.x, position.y);
}
} // namespace Brenvik
