#include "Game/BuildButtons/StoredBridges/StoredBridgeButton.h"

#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "ScriptAPI/UI/Button.h"

namespace Brenvik
{
Ref<System::Object> StoredBridgeButton::OnInitialize()
{
    Ref<System::Object> base = TargetedButton<LevelSource>::OnInitialize();
    // Adds the store lookup to the base routine, so a subclass finds both level source and store
    // once the set has finished.
    return Ostrevan::RoutineSet::Of(base, ResolveComponent<NamedBridgeStore>(this, store));
}
} // namespace Brenvik
