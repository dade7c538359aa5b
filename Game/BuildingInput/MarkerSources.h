#pragma once
// The small components the building markers read besides the bridge: the debug switch (its flag, or the
// editor), the marker settings' flag, the mirrored singleton (whether it is enabled), a vehicle's
// handling state (whether handling is available) and a spawn point's flip flag. The flags that markers
// follow announce a change to the change listeners. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "ScriptAPI/Core/Application.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class DebugSwitch final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(DebugSwitch, Ostrevan::ExtendedBehaviour)

public:
    // Debug items are always on in the editor.
    bool get_IsActive() { return debugFlag || QuarnEngine::Application::get_isEditor(); }

    bool debugFlag = false;
};

class MarkerSettings final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(MarkerSettings, Ostrevan::ExtendedBehaviour)

public:
    bool get_ShowMarkers() { return showMarkers; }
    void set_ShowMarkers(bool value)
    {
        if (value == showMarkers)
            return;
        showMarkers = value;
        NotifyChanged();
    }

    bool showMarkers = true;
};

class MirroredSingleton final : public Ostrevan::Singleton<MirroredSingleton>
{
    SCRIPT_CLASS(MirroredSingleton, Ostrevan::Singleton<MirroredSingleton>)
};

class VehicleHandlingState final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(VehicleHandlingState, Ostrevan::ExtendedBehaviour)

public:
    bool IsAvailable() { return available; }

    bool available = false;
};

class SpawnPoint final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(SpawnPoint, Ostrevan::ExtendedBehaviour)

public:
    bool flipped = false;
};
} // namespace Brenvik
