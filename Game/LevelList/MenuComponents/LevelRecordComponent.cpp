/*
 * Reads one text from a record table once its dependencies are resolved, and runs Setup only if a
 * text was found.
 */
#include "Game/LevelList/MenuComponents/LevelRecordComponent.h"

#include "Game/Input/InputModeController.h"
#include "Game/LevelState/LevelSource.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
Ref<System::Object> LevelRecordComponent::OnInitialize()
{
    return Ref<System::Object>(Initialize());
}

Ref<System::Collections::IEnumerator> LevelRecordComponent::Initialize()
{
    co_yield Ostrevan::RoutineSet::Of3(ExtendedBehaviour::OnInitialize(), ResolveComponent<InputModeController>(this, inputMode),
                                       ResolveComponent<LevelSource>(this, levelSource));
    if (!table)
        co_return;
    if (Ref<System::String> entry = table->Find(entryKey))
    {
        // Stored before Setup so that an override can read it there; a missing key leaves value as
        // it was.
        value = entry;
        Setup();
    }
}
} // namespace Brenvik
