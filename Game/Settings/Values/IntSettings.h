#pragma once
// IntSettings: two integer settings that the settings screens edit; apply hooks are the holder's owner's
// (events raised after a change is stored). Main thread.
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "ScriptAPI/Core/GameObject.h"

#include <cstdint>

namespace Brenvik
{
class IntSettings final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(IntSettings, Ostrevan::ExtendedBehaviour)

public:
    void Ctor() { Ostrevan::ExtendedBehaviour::Ctor(); }
    void Apply();

    SCRIPT_EVENT(Applied, System::Action<>)
    int32_t first = 0;
    int32_t second = 0;
};
} // namespace Brenvik
