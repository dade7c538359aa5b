#pragma once
// RangeSettings: one a scene, two groups of a count and two sizes that the range binders edit; apply hooks are
// the owner's (events raised after a change is stored). Main thread.
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "ScriptAPI/Core/GameObject.h"

#include <cstdint>

namespace Brenvik
{
class RangeSettings final : public Ostrevan::Singleton<RangeSettings>
{
    SCRIPT_CLASS(RangeSettings, Ostrevan::Singleton<RangeSettings>)

public:
    void Ctor() { Ostrevan::Singleton<RangeSettings>::Ctor(); }
    void Apply();

    SCRIPT_EVENT(Applied, System::Action<>)
    int32_t countLow = 1;
    float sizeLow = 1.0f;
    float extentLow = 5.0f;
    int32_t countHigh = 2;
    float sizeHigh = 1.0f;
    float extentHigh = 5.0f;
};
} // namespace Brenvik
