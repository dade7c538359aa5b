/*
 * Keeps float values in a list that grows on write and reads as 0 outside its range; a write that
 * changes a value calls two sets of listeners in a fixed order.
 */
#include "Game/Saves/SavedStatistics.h"

#include "ScriptAPI/Core/Debug.h"

#include <cmath>

namespace Brenvik
{
namespace
{
bool SameValue(float a, float b)
{
    // NaN is not equal to itself, so without the second test storing NaN again would count as a
    // change each time.
    return a == b || (std::isnan(a) && std::isnan(b));
}
} // namespace

void SavedStatistics::Ctor()
{
    Object::Ctor();
    completions = ScriptRuntime::New<System::Collections::Generic::List<float>>();
}

float SavedStatistics::GetCompletion(int32_t index)
{
    return index >= 0 && index < completions->Count() ? (*completions)[index] : 0.0f;
}

void SavedStatistics::SetCompletion(int32_t index, float value)
{
    if (index < 0)
    {
        QuarnEngine::Debug::LogError(System::String::FromUtf8("Saved statistics: no completion value has a negative index"));
        return;
    }
    if (SameValue(GetCompletion(index), value))
        return;
    // Index 3 on an empty list adds four zeros, then the last is overwritten. Storing 0 past the
    // end returned earlier and adds nothing.
    while (completions->Count() <= index)
        completions->Add(0.0f);
    (*completions)[index] = value;
    if (Ref<System::Action<>> listeners = statisticsChanged)
        listeners->Invoke();
    if (Ref<System::Action<>> listeners = changed)
        listeners->Invoke();
}
} // namespace Brenvik
