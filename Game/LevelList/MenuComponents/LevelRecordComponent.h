#pragma once
// A record component set up from its entry of a level record table. Main thread.
#include "Game/LevelList/MenuComponents/LevelRecordTable.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "StandIns/ScriptRuntime/Object.h"
#include "StandIns/ScriptRuntime/ScriptClassMacros.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;
class InputModeController;
class LevelSource;

// Waits for the input mode and the level source, then takes its entry's value from its record table and
// runs its set-up.
class LevelRecordComponent : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(LevelRecordComponent, Ostrevan::ExtendedBehaviour)

public:
    Ref<System::Object> OnInitialize() override;
    // Counts; a level object's own set-up extends it.
    virtual void Setup() { ++setupCount; }

    Ref<InputModeController> inputMode;
    Ref<LevelSource> levelSource;
    Ref<LevelRecordTable> table;
    Ref<System::String> entryKey;
    Ref<System::String> value;
    int32_t setupCount = 0;

private:
    Ref<System::Collections::IEnumerator> Initialize();
};
} // namespace Brenvik
