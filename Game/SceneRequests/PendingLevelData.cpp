/*
 * Gives the waiting level bytes to one caller: the static slot is emptied before they are
 * returned, so another take without a new Store in between gets a null reference.
 */
#include "Game/SceneRequests/PendingLevelData.h"

#include "Libraries/Diagnostics/DebugGui/DebugGuiScale.h"
#include "Libraries/Diagnostics/DebugGui/DebugGuiStyles.h"
#include "Libraries/StandardScripts/Routines/RoutineHandle.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/SceneManager.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/IMGUI/GUI.h"

#include <string>

namespace Brenvik
{
Ref<System::Array<uint8_t>> PendingLevelData::Take()
{
    Ref<System::Array<uint8_t>> bytes = pending;
    // The local reference keeps the array alive while the slot lets go of it.
    pending = Ref<System::Array<uint8_t>>();
    return bytes;
}
} // namespace Brenvik
