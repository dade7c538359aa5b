/*
 * Gives a new block an empty step list, so that the loader can append steps to it without a null
 * check.
 */
#include "Game/Tutorials/Definitions/TutorialBlock.h"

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

void TutorialBlock::Ctor()
{
    Object::Ctor();
    Steps = ScriptRuntime::New<List<TutorialStep>>();
}
} // namespace Brenvik
