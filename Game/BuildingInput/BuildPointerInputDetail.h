#pragma once
// The building pointer handlers' test of a part: the engine's null test for engine objects, else non-null. Main
// thread.
#include "Game/Bridge/BridgeElement.h"
#include "Game/Bridge/LinkModeToggle.h"
#include "Game/BuildingInput/BuildInputBlocker.h"
#include "Game/BuildingInput/ControllerCursor.h"
#include "Game/BuildingInput/OverlayState.h"
#include "Game/Input/Editing/EditorInputGate.h"
#include "Game/Input/JointMover.h"
#include "Game/Input/PointerHistory.h"
#include "Game/Input/PointerInputController.h"
#include "Game/Input/PointerNames.h"
#include "Game/Input/UiHitTester.h"
#include "Game/Selection/SelectionManager.h"
#include "Game/TutorialPermissions/TutorialPermissions.h"
#include "Libraries/AudioToolkit/AudioController.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "Libraries/StandardScripts/Utilities/ScreenUtility.h"
#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/Core/Object.h"

#include <cstring>

namespace Brenvik
{
using ScriptRuntime::Ref;

namespace BuildPointerInputDetail
{
// The engine's null test for parts that are engine objects, else non-null.
inline bool IsPresent(Ref<System::Object> part)
{
    if (!part)
        return false;
    Ref<QuarnEngine::Object> engineObject = ScriptRuntime::As<QuarnEngine::Object>(part);
    return !engineObject || QuarnEngine::Object::IsNativeObjectAlive(engineObject);
}
} // namespace BuildPointerInputDetail
} // namespace Brenvik
