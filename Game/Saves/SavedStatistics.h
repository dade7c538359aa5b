#pragma once
// The player's saved statistics, the completion values: SetCompletion stores a value at an index
// only when it differs from the stored one (a missing value counts as 0; two values that are not numbers
// count as equal; a negative index is logged), then calls StatisticsChanged and the Changed listeners. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class SavedStatistics final : public System::Object
{
    SCRIPT_CLASS(SavedStatistics, System::Object)

public:
    void Ctor();

    // The index 0 completion value is the catalogue's completion percentage.
    static constexpr int32_t kCatalogCompletion = 0;

    float GetCompletion(int32_t index);
    void SetCompletion(int32_t index, float value);

    SCRIPT_EVENT_ON(Changed, changed, System::Action<>)

    Ref<System::Collections::Generic::List<float>> completions;
    Ref<System::Action<>> statisticsChanged;
    Ref<System::Action<>> changed;
};
} // namespace Brenvik
