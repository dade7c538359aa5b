#pragma once
// The building interaction's rig, whose event resets the pointer input controller's gesture state. Main thread.
#include "Game/EditorModes/IEditorModeState.h"
#include "Game/EditorModes/IEditorToolModeSource.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class InteractionRig : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(InteractionRig, Ostrevan::ExtendedBehaviour)

public:
    void RaiseRigEvent();

    SCRIPT_EVENT(RigEvent, System::Action<>)
};
} // namespace Brenvik
