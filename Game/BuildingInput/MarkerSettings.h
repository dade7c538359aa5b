#pragma once
// The marker settings' flag the building markers follow; a change is announced to the change listeners. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "ScriptAPI/Core/Application.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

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
} // namespace Brenvik
