/*
 * Collects the switches that own an entity's on and off channels. Outside log-only mode each call
 * empties the previous list first, so an empty entity, or one without a switchable object or
 * registry, leaves nothing shown; in log-only mode the list stays as it was.
 */
#include "Game/Switches/ConnectionDisplay.h"

#include "Game/Switches/Switch.h"
#include "Game/Switches/SwitchRegistry.h"
#include "Game/Switches/SwitchableObject.h"
#include "Game/Vehicles/Vehicle.h"
#include "ScriptAPI/Core/Debug.h"

namespace Brenvik
{
using QuarnEngine::Object;

void ConnectionDisplay::Ctor()
{
    // Has to exist before the first Show, which clears it without a null test.
    shownSwitches = ScriptRuntime::New<System::Collections::Generic::List<Switch>>();
    Ostrevan::Singleton<ConnectionDisplay>::Ctor();
}

void ConnectionDisplay::Show(Ref<Vehicle> entity)
{
    if (mode == ConnectionDisplayMode::LogOnly)
    {
        QuarnEngine::Debug::Log(System::String::FromUtf8("Connection display: no connections are shown in mode 2"));
        return;
    }
    shownSwitches->Clear();
    if (!entity)
        return;
    Ref<SwitchableObject> switchable = entity->GetComponent<SwitchableObject>();
    if (!switchable || !switchable->registry)
        return;
    // The value -1 means no channel. A switch that owns both channels is listed once.
    for (int32_t channel : {switchable->onChannel, switchable->offChannel})
        if (channel != -1)
            if (Ref<Switch> owner = switchable->registry->GetChannel(channel)->get_owner(); owner)
                if (!shownSwitches->Contains(owner))
                    shownSwitches->Add(owner);
}
} // namespace Brenvik
