/*
 * Raises the rig's event for its subscribers.
 */
#include "Game/Input/Editing/InteractionRig.h"

#include "Game/Input/PointerInputController.h"
#include "Game/LevelState/ILevelProvider.h"
#include "Game/LevelState/LevelState.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Behaviours/DependencyReadiness.h"
#include "Libraries/StandardScripts/Routines/Routine.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Time.h"

namespace Brenvik
{
void InteractionRig::RaiseRigEvent()
{
    // With no subscribers the reference is null and nothing is raised. The local reference keeps
    // the handlers alive during the call, even if one of them unsubscribes.
    if (Ref<System::Action<>> handlers = RigEvent)
        handlers->Invoke();
}
} // namespace Brenvik
