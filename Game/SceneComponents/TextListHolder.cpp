/*
 * Creates the empty list before the base class's Ctor runs, so entries is already non-null when
 * the singleton part is set up and code can add texts without creating a list.
 */
#include "Game/SceneComponents/TextListHolder.h"

#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Renderer.h"
#include "ScriptAPI/Core/Transform.h"

namespace Brenvik
{
using QuarnEngine::Quaternion;
using QuarnEngine::Vector3;

void TextListHolder::Ctor()
{
    entries = ScriptRuntime::New<System::Collections::Generic::List<System::String>>();
    Ostrevan::SingletonMonoBehaviour<TextListHolder>::Ctor();
}
} // namespace Brenvik
