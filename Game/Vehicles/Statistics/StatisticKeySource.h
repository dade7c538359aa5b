#pragma once
// StatisticKeySource: carried by a level object whose run statistics go under a key of its own (several objects
// may share one); an object without it counts under its game object. Keys are objects compared by identity.
// Main thread only.
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "StandIns/ScriptRuntime/ScriptEvent.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

// Carried by a level object whose statistics go under a key of its own (several objects may share one);
// an object without it counts under its game object.
class StatisticKeySource final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(StatisticKeySource, QuarnEngine::MonoBehaviour)

public:
    // The key of what source reports: its object's key source's key when set, else its game object.
    static Ref<System::Object> KeyOf(Ref<QuarnEngine::Component> source);

    Ref<System::Object> key;
};
} // namespace Brenvik
