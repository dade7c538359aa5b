#pragma once
// ServicePromptGate: once per application run (its marker), when enabled and the menus do not hold
// prompts back, starts the service's prompt if the service asks for it (state 3), unless a date window is
// used and now (UTC) lies within it, both ends included. The window's ends are invariant date texts read
// as UTC; an empty end is the minimum date, and an end that does not parse is logged and is the minimum
// too. A prompt started clears the marker again. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "StandIns/ScriptRuntime/DateTime.h"

namespace Brenvik
{
using ScriptRuntime::Ref;
class MenuState;
class RunOnceMarker;
class ServiceState;

class ServicePromptGate final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(ServicePromptGate, Ostrevan::ExtendedBehaviour)

public:
    SCRIPT_HIDDEN static constexpr const char* kBadDate = "Service prompt gate: not a date: ";
    SCRIPT_HIDDEN static constexpr const char* kInWindow = "Service prompt gate: within the date window, no prompt";

    Ref<System::Object> OnInitialize() override;
    // An empty text or one that does not parse (logged) gives the minimum date-time.
    static System::DateTime ParseWindowDate(Ref<System::String> text);
    // The decision after the lookups, at now.
    void Decide(System::DateTime now);

    bool enabled = true;
    Ref<ServiceState> serviceState;
    Ref<MenuState> menuState;
    Ref<RunOnceMarker> marker;
    bool useDateWindow = false;
    Ref<System::String> windowStart;
    Ref<System::String> windowEnd;
    System::DateTime start{};
    System::DateTime end{};

private:
    Ref<System::Collections::IEnumerator> Initialize();
};
} // namespace Brenvik
