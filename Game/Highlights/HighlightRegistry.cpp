/*
 * Keeps a list of elements and a tally per class, and changes both before it raises an event, so a
 * handler that reads the registry from inside Added or Removed already finds the new state. The
 * general change notice follows the specific event.
 */
#include "Game/Highlights/HighlightRegistry.h"

namespace Brenvik
{
using ElementList = System::Collections::Generic::List<IHighlightElement>;
using TypeCounts = System::Collections::Generic::Dictionary<System::Type, int32_t>;

void HighlightRegistry::Ctor()
{
    Ostrevan::ExtendedBehaviour::Ctor();
    elements = ScriptRuntime::New<ElementList>();
    countByType = ScriptRuntime::New<TypeCounts>();
}

void HighlightRegistry::Register(Ref<IHighlightElement> element)
{
    // The run-time class is the key, so an element of a derived class does not add to its base
    // class's count.
    Ref<System::Type> type = element.GetObject()->GetType();
    int32_t count = 0;
    countByType->TryGetValue(type, ScriptRuntime::Out(count));
    countByType->set_Item(type, count + 1);
    if (!elements->Contains(element))
        elements->Add(element);
    if (Ref<HighlightElementEvent> added = Added)
        added->Invoke(element);
    NotifyChanged();
}

void HighlightRegistry::Unregister(Ref<IHighlightElement> element)
{
    Ref<System::Type> type = element.GetObject()->GetType();
    int32_t count = 0;
    // Thrown before anything is changed or announced. An entry stays in the dictionary when its
    // count falls back to 0, so this asks whether the class ever registered.
    if (!countByType->TryGetValue(type, ScriptRuntime::Out(count)))
        ScriptRuntime::ThrowInvalidOperation("HighlightRegistry: an element of a class never registered was unregistered.");
    countByType->set_Item(type, count - 1);
    elements->Remove(element);
    if (Ref<HighlightElementEvent> removed = Removed)
        removed->Invoke(element);
    NotifyChanged();
}

int32_t HighlightRegistry::GetCount(Ref<System::Type> type)
{
    int32_t count = 0;
    countByType->TryGetValue(type, ScriptRuntime::Out(count));
    return count;
}
} // namespace Brenvik
