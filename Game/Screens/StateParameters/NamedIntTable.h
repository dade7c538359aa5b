#pragma once
// Integers by name that the state behaviours below it read. Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "StandIns/ScriptRuntime/List.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

// Integers by name for the state behaviours below it; a missing key logs an error and reads 0.
class NamedIntTable final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(NamedIntTable, QuarnEngine::MonoBehaviour)

public:
    void Ctor();
    int32_t Get(Ref<System::String> key);
    void Set(Ref<System::String> key, int32_t value);

    Ref<System::Collections::Generic::List<System::String>> keys;
    Ref<System::Collections::Generic::List<int32_t>> values;
};
} // namespace Brenvik
