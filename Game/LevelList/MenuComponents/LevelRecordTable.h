#pragma once
// The keyed texts of scene data that level record components read. Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "StandIns/ScriptRuntime/List.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

// Keyed texts of scene data.
class LevelRecordTable final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(LevelRecordTable, QuarnEngine::MonoBehaviour)

public:
    void Ctor();
    // The value under the key, or null.
    Ref<System::String> Find(Ref<System::String> key);

    Ref<System::Collections::Generic::List<System::String>> keys;
    Ref<System::Collections::Generic::List<System::String>> values;
};
} // namespace Brenvik
