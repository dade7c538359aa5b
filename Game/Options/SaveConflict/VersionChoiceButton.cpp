/*
 * Locks the button as the last part of initialisation and lets a separate routine unlock it, so
 * the wait does not hold up initialisation itself. A click only records the decision in the
 * pending conflict.
 */
#include "Game/Options/SaveConflict/VersionChoiceButton.h"

#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/YieldInstruction.h"

namespace Brenvik
{
Ref<System::Object> VersionChoiceButton::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> VersionChoiceButton::InitializeSteps()
{
    co_yield Ostrevan::RoutineSet::Of(ButtonClickHandler::OnInitialize(),
                                      ResolveComponent<OstrevanFiles::CloudSyncedFileSystem>(this, sync));
    // The lock comes after the base steps.
    if (button)
        button->set_interactable(false);
    StartRoutine(Unlock());
}

Ref<System::Collections::IEnumerable> VersionChoiceButton::Unlock()
{
    co_yield Ref<System::Object>(ScriptRuntime::New<QuarnEngine::WaitForSeconds>(kLockSeconds));
    // Tested again because the wait lies between locking and unlocking.
    if (button)
        button->set_interactable(true);
}

void VersionChoiceButton::OnClick()
{
    if (!sync || !sync->PendingConflict)
        ScriptRuntime::ThrowNullReference();
    sync->PendingConflict->Decision = static_cast<OstrevanFiles::ConflictDecision>(choice);
}
} // namespace Brenvik
