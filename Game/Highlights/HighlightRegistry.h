#pragma once
// HighlightRegistry: every highlight element of the level, listed once each in the order they
// registered, with a count per run-time class. Registering and unregistering are announced (Added,
// Removed, then the change listeners). Counts are not guarded: an element registered twice counts twice
// while listed once; unregistering an element whose class never registered raises
// InvalidOperationException. One a scene; main thread (subscribing is safe from any thread).
#include "Game/Highlights/IHighlightElement.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

#include <cstdint>

namespace Brenvik
{
using HighlightElementEvent = System::Action<ScriptRuntime::Ref<IHighlightElement>>;

class HighlightRegistry final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(HighlightRegistry, Ostrevan::ExtendedBehaviour)

public:
    void Ctor();
    // Found by type from anywhere.
    bool IsSingletonObject() override { return true; }

    void Register(Ref<IHighlightElement> element);
    void Unregister(Ref<IHighlightElement> element);
    // The count of the class's registrations less its unregistrations; 0 for a class never registered.
    int32_t GetCount(Ref<System::Type> type);
    Ref<System::Collections::Generic::List<IHighlightElement>> get_Elements() { return elements; }

    SCRIPT_EVENT(Added, HighlightElementEvent)
    SCRIPT_EVENT(Removed, HighlightElementEvent)
    Ref<System::Collections::Generic::List<IHighlightElement>> elements;
    Ref<System::Collections::Generic::Dictionary<System::Type, int32_t>> countByType;
};
} // namespace Brenvik
