/*
 * Starts both texts of a condition as the empty string, not null, so that an unset label reads as
 * empty.
 */
#include "Game/Tutorials/Definitions/TutorialCondition.h"

#include "Game/Saves/NamedFlagStore.h"
#include "Game/TutorialPermissions/TutorialPermissions.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Debug.h"

#include <charconv>
#include <string>
#include <string_view>

namespace Brenvik
{
void TutorialCondition::Ctor()
{
    Object::Ctor();
    EventName = System::String::Empty();
    Label = System::String::Empty();
}
} // namespace Brenvik
