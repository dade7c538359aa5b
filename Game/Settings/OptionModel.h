#pragma once
// OptionModel: a player option offered as a list of choices (label key, value key, number) with one
// current choice, stored by value key under settingKey in the player preferences. At initialisation the
// stored value key picks the current choice (none when it names no choice). Select makes another choice
// current, stores it, applies it (OnSelected) and notifies; the current choice again does nothing.
// ChoiceOption only stores; FrameRateOption also sets the application's target frame rate to the
// choice's number; ShadowQualityOption also sets the engine's shadow quality, resolution and projection
// to its level of the same index, each only when it differs from the engine's. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/QualitySettings.h"
#include "StandIns/ScriptRuntime/List.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class SCRIPT_ATTR(Serializable) OptionChoice final : public System::Object
{
    SCRIPT_CLASS(OptionChoice, System::Object)

public:
    Ref<System::String> labelKey;
    Ref<System::String> valueKey;
    int32_t number = 0;
};

class OptionModel : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(OptionModel, Ostrevan::ExtendedBehaviour)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;

    Ref<OptionChoice> get_Current() { return current; }
    void Select(Ref<OptionChoice> choice);
    // What a new current choice does besides being stored.
    virtual void OnSelected(Ref<OptionChoice>) {}

    Ref<System::String> settingKey;
    Ref<System::Collections::Generic::List<OptionChoice>> choices;
    Ref<OptionChoice> current;
};

class ChoiceOption final : public OptionModel
{
    SCRIPT_CLASS(ChoiceOption, OptionModel)

public:
    void Ctor() { OptionModel::Ctor(); }
};

// The engine's shadow settings one choice stands for.
class SCRIPT_ATTR(Serializable) ShadowQualityLevel final : public System::Object
{
    SCRIPT_CLASS(ShadowQualityLevel, System::Object)

public:
    QuarnEngine::ShadowQuality shadows = QuarnEngine::ShadowQuality::All;
    QuarnEngine::ShadowResolution resolution = QuarnEngine::ShadowResolution::Medium;
    QuarnEngine::ShadowProjection projection = QuarnEngine::ShadowProjection::StableFit;
};

class ShadowQualityOption final : public OptionModel
{
    SCRIPT_CLASS(ShadowQualityOption, OptionModel)

public:
    void Ctor();
    void OnSelected(Ref<OptionChoice> choice) override;

    // One per choice, by index; a choice without one changes no engine setting.
    Ref<System::Collections::Generic::List<ShadowQualityLevel>> levels;
};

class FrameRateOption final : public OptionModel
{
    SCRIPT_CLASS(FrameRateOption, OptionModel)

public:
    void Ctor() { OptionModel::Ctor(); }
    void OnSelected(Ref<OptionChoice> choice) override;
};
} // namespace Brenvik
