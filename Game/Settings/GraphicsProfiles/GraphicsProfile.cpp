/*
 * Gives a new profile an empty asset list, so entries can be added or searched at once; name and
 * description are left unset.
 */
#include "Game/Settings/GraphicsProfiles/GraphicsProfile.h"

#include "Game/Settings/GameSettings.h"
#include "Game/Settings/GraphicsProfiles/ProfileAsset.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Application.h"

namespace Brenvik
{
void GraphicsProfile::Ctor()
{
    assets = ScriptRuntime::New<System::Collections::Generic::List<ProfileAsset>>();
}
} // namespace Brenvik
