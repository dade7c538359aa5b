/*
 * Gives a new step an empty condition list to append to; its row stays null until the loader sets
 * it.
 */
#include "Game/Tutorials/Definitions/TutorialStep.h"

#include "Game/Saves/NamedFlagStore.h"
#include "Game/TutorialPermissions/TutorialPermissions.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Debug.h"

#include <charconv>
#include <string>
#include <string_view>

namespace Brenvik
{
using System::Collections::Generic::List;

void TutorialStep::Ctor()
{
    Object::Ctor();
    Conditions = ScriptRuntime::New<List<TutorialCondition>>();
}
} // namespace Brenvik
