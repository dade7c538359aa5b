#pragma once
// KeyCount: one key's count in a KeyCountStatistic. Main thread only.
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "StandIns/ScriptRuntime/ScriptEvent.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class KeyCount final : public System::Object
{
    SCRIPT_CLASS(KeyCount, System::Object)

public:
    Ref<System::Object> key;
    int32_t count = 0;
};
} // namespace Brenvik
