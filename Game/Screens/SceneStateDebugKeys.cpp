/*
 * Sends the director one of four debug requests, with two keys that each flip between a pair:
 * entries 0 and 1, or 2 and 3. debugRequests therefore needs at least four entries.
 */
#include "Game/Screens/SceneStateDebugKeys.h"

#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Input.h"

namespace Brenvik
{
Ref<System::Object> SceneStateDebugKeys::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> SceneStateDebugKeys::InitializeSteps()
{
    co_yield Ostrevan::RoutineSet::Of(ExtendedBehaviour::OnInitialize(),
                                      ResolveComponent<SceneStateDirector>(this, director));
    // No entry has index -1, so the first press gives 0 or 2.
    currentIndex = -1;
}

void SceneStateDebugKeys::Apply(int32_t index)
{
    currentIndex = index;
    director->ApplyRequest((*debugRequests)[index]);
}

void SceneStateDebugKeys::Update()
{
    using QuarnEngine::KeyCode;
    if (QuarnEngine::Input::GetKeyDownInt(static_cast<KeyCode>(kFirstKey)))
        Apply(currentIndex != 0 ? 0 : 1);
    // Coming from 0, 1 or 3 this gives 2, and from 2 it gives 3.
    if (QuarnEngine::Input::GetKeyDownInt(static_cast<KeyCode>(kSecondKey)))
        Apply(currentIndex == 2 ? 3 : 2);
}
} // namespace Brenvik
