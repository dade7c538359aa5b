#pragma once
// A spawn point's flip flag, read by the building markers. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "ScriptAPI/Core/Application.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class SpawnPoint final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(SpawnPoint, Ostrevan::ExtendedBehaviour)

public:
    bool flipped = false;
};
} // namespace Brenvik
