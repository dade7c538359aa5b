/*
 * Keeps its object at the position held by a ControllerCursor. Initialization resolves that cursor
 * alongside the base routine, activation makes the cursor recompute once, and a refresh copies the
 * stored position to the transform. Projection and snapping stay in the cursor.
 */
#include "Game/BuildingInput/CursorFollower.h"

#include "Game/BridgeData/IBridgeSite.h"
#include "Game/BuildingInput/BuildInputBlocker.h"
#include "Game/BuildingInput/ControllerCursor.h"
#include "Game/BuildingInput/OverlayState.h"
#include "Game/Input/Editing/EditorInputGate.h"
#include "Game/Input/InputModeController.h"
#include "Game/Input/JointMover.h"
#include "Game/Input/VirtualPointer.h"
#include "Game/LevelData/IEditableObject.h"
#include "Game/LevelData/ModelUnits.h"
#include "Game/LevelState/LevelState.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Game/Selection/SelectionManager.h"
#include "Game/TutorialPermissions/TutorialPermissions.h"
#include "Libraries/AudioToolkit/CameraProjectionController.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "Libraries/StandardScripts/Utilities/ScreenUtility.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Screen.h"
#include "ScriptAPI/Core/Transform.h"

#include <algorithm>
#include <limits>
#include <string>

namespace Brenvik
{
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

Ref<System::Object> CursorFollower::OnInitialize()
{
    return Ostrevan::RoutineSet::Of(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                    ResolveComponent<ControllerCursor>(this, cursor));
}

void CursorFollower::OnActivate()
{
    Ostrevan::ExtendedBehaviour::OnActivate();
    // False keeps joints in the search and a scale of 1 leaves the snap radius unchanged, so the
    // object does not start from a position computed before activation.
    if (cursor)
        cursor->UpdateCursor(false, 1.0f);
}

void CursorFollower::OnRefresh()
{
    Ostrevan::ExtendedBehaviour::OnRefresh();
    // Only reads the stored position; without an update of the cursor, a refresh puts the object
    // back in the same place.
    get_transform()->set_position(cursor->get_Position());
}
} // namespace Brenvik
