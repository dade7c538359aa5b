#pragma once
// FloatSettings: two float settings that the settings screens edit; apply hooks are the holder's owner's
// (events raised after a change is stored). Main thread.
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "ScriptAPI/Core/GameObject.h"

#include <cstdint>

namespace Brenvik
{
class FloatSettings final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(FloatSettings, Ostrevan::ExtendedBehaviour)

public:
    void Ctor() { Ostrevan::ExtendedBehaviour::Ctor(); }

    float first = 0.0f;
    float second = 0.0f;
};
} // namespace Brenvik
