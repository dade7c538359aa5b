#pragma once
// The settings the settings screens edit. SettingsProvider hands out the object that carries a screen's
// settings components (SettingsHolderSource: a fixed one of the scene). FloatSettings and IntSettings
// hold two numbers each; RangeSettings, one a scene, two groups of a count and two sizes; SwitchSetting
// an on/off setting that the device may not offer. Apply hooks are the holders' owners' (events raised
// after a change is stored). Main thread.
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

class SettingsHolderSource final : public Ostrevan::ExtendedBehaviour, public SettingsProvider
{
    SCRIPT_CLASS(SettingsHolderSource, Ostrevan::ExtendedBehaviour)

public:
    void Ctor() { Ostrevan::ExtendedBehaviour::Ctor(); }
    Ref<QuarnEngine::GameObject> GetSettingsHolder() override { return holder; }

    Ref<QuarnEngine::GameObject> holder;
};

class FloatSettings final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(FloatSettings, Ostrevan::ExtendedBehaviour)

public:
    void Ctor() { Ostrevan::ExtendedBehaviour::Ctor(); }

    float first = 0.0f;
    float second = 0.0f;
};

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

// An on/off setting; also the switch of a settings holder that the range binders read.
class SwitchSetting final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(SwitchSetting, Ostrevan::ExtendedBehaviour)

public:
    void Ctor() { Ostrevan::ExtendedBehaviour::Ctor(); }
    bool get_IsAvailable() { return available; }
    bool get_Enabled() { return enabled; }
    void set_Enabled(bool value) { enabled = value; }
    void Apply();

    SCRIPT_EVENT(Applied, System::Action<>)
    bool available = true;
    bool enabled = false;
};
} // namespace Brenvik
