#pragma once
// A component that holds a label, a target object and a key (with a default) the scene sets. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/GameObject.h"
#include "StandIns/ScriptRuntime/String.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class KeyedComponentB final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(KeyedComponentB, Ostrevan::ExtendedBehaviour)

public:
    void Ctor();

    Ref<System::String> label;
    Ref<QuarnEngine::GameObject> target;
    Ref<System::String> key;
};
} // namespace Brenvik
