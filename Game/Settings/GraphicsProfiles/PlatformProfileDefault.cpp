/*
 * Starts each record on the manager's default profile name; platform and forced keep the initial
 * values given in the class.
 */
#include "Game/Settings/GraphicsProfiles/PlatformProfileDefault.h"

#include "Game/Settings/GameSettings.h"
#include "Game/Settings/GraphicsProfiles/GraphicsProfileManager.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Application.h"

namespace Brenvik
{
void PlatformProfileDefault::Ctor()
{
    profileName = SCRIPT_STR(GraphicsProfileManager::kDefaultProfile);
}
} // namespace Brenvik
