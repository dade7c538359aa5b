/*
 * Joins the base button's initialisation and the history's lookup into one returned routine, so
 * that a click coming after it finds the reference its back step dereferences.
 */
#include "Game/BuildButtons/BackButton.h"

#include "Game/UiState/MenuHistory.h"
#include "Libraries/AudioToolkit/AudioController.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
Ref<System::Object> BackButton::OnInitialize()
{
    Ref<System::Object> base = ButtonClickHandler::OnInitialize();
    return Ostrevan::RoutineSet::Of(base, ResolveComponent<MenuHistory>(this, history));
}

void BackButton::OnClick()
{
    history->Back();
    OstrevanAudio::AudioController::Play(clickSound);
}
} // namespace Brenvik
