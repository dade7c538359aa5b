#pragma once
// PendingLevelData: the level file a restart hands to the next level scene's loader, taken once. Main thread.
#include "Libraries/Diagnostics/DebugGui/DebugGuiLayout.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/TextAsset.h"
#include "StandIns/ScriptRuntime/List.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

// The level file a restart hands to the next level scene's loader, taken once.
class PendingLevelData final : public System::Object
{
    SCRIPT_CLASS(PendingLevelData, System::Object)

public:
    static void Store(Ref<System::Array<uint8_t>> bytes) { pending = bytes; }
    // The stored bytes, the slot cleared.
    static Ref<System::Array<uint8_t>> Take();
    static bool get_HasLevel() { return static_cast<bool>(pending); }

    static inline Ref<System::Array<uint8_t>> pending;
};
} // namespace Brenvik
