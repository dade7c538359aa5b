#pragma once
// SettingsProvider: hands out the object that carries a settings screen's settings components, which the
// setting binders edit. Main thread.
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "ScriptAPI/Core/GameObject.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class SettingsProvider
{
    SCRIPT_INTERFACE(SettingsProvider)

public:
    virtual Ref<QuarnEngine::GameObject> GetSettingsHolder() = 0;
};
} // namespace Brenvik
