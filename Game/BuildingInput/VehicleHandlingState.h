#pragma once
// A vehicle's handling state the building markers read: whether handling is available. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "ScriptAPI/Core/Application.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class VehicleHandlingState final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(VehicleHandlingState, Ostrevan::ExtendedBehaviour)

public:
    bool IsAvailable() { return available; }

    bool available = false;
};
} // namespace Brenvik
