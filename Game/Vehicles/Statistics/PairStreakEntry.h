#pragma once
// PairStreakEntry: one key's streaks in a PairStreakStatistic, with the pair last recorded. Main thread only.
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "StandIns/ScriptRuntime/ScriptEvent.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class PairStreakEntry final : public System::Object
{
    SCRIPT_CLASS(PairStreakEntry, System::Object)

public:
    Ref<System::Object> key;
    Ref<System::Object> lastFirst;
    Ref<System::Object> lastSecond;
    int32_t repeat = 0;
    int32_t alternate = 0;
};
} // namespace Brenvik
