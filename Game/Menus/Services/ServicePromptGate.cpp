/*
 * Runs as an initialisation routine: it resolves the marker and menu state, claims the run through
 * the marker, resolves the service state and then decides with the current UTC time. The marker is
 * shared state, so a claim made here also stops other gates that resolve the same one.
 */
#include "Game/Menus/Services/ServicePromptGate.h"

#include "Game/Menus/Services/RunOnceMarker.h"
#include "Game/Menus/Services/ServiceState.h"
#include "Game/UiState/MenuState.h"
#include "Libraries/AudioToolkit/ServicePrompt.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Debug.h"

namespace Brenvik
{
Ref<System::Object> ServicePromptGate::OnInitialize()
{
    return Initialize();
}

Ref<System::Collections::IEnumerator> ServicePromptGate::Initialize()
{
    co_yield Ostrevan::RoutineSet::Of3(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                       ResolveComponent<RunOnceMarker>(this, marker),
                                       ResolveComponent<MenuState>(this, menuState));
    // A missing marker stops the gate, while a missing menu state does not hold it back.
    if (!enabled || !marker || marker->done || (menuState && menuState->holdPrompts))
        co_return;
    // Claimed before the next wait, so that another gate running meanwhile finds it taken.
    marker->done = true;
    co_yield Ref<System::Object>(ResolveComponent<ServiceState>(this, serviceState));
    Decide(System::DateTime::get_UtcNow());
}

System::DateTime ServicePromptGate::ParseWindowDate(Ref<System::String> text)
{
    System::DateTime parsed{};
    if (System::String::IsNullOrEmpty(text.Get()))
        return parsed;
    if (!System::DateTime::TryParseInvariantUtc(text->ToUtf8(), parsed))
    {
        QuarnEngine::Debug::LogError(System::String::Concat(SCRIPT_STR(kBadDate).Get(), text.Get()));
        return System::DateTime{};
    }
    return parsed;
}

void ServicePromptGate::Decide(System::DateTime now)
{
    if (useDateWindow)
    {
        start = ParseWindowDate(windowStart);
        end = ParseWindowDate(windowEnd);
        // An empty start leaves the window open from the beginning, but an empty end is the
        // minimum date, so now lies past it and the window never applies.
        if (System::DateTime::Compare(start, now) <= 0 && System::DateTime::Compare(now, end) <= 0)
        {
            QuarnEngine::Debug::Log(Ref<System::Object>(SCRIPT_STR(kInWindow)));
            return;
        }
    }
    if (!serviceState || serviceState->state != ServiceState::kPromptWanted)
        return;
    // Only this path releases the claim; a return above leaves it set, and later gates stay quiet.
    if (marker)
        marker->done = false;
    OstrevanAudio::ServicePrompt::Show();
}
} // namespace Brenvik
