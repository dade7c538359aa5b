#pragma once
// A player option offered as a list of choices with one current choice, stored by value key under settingKey in the
// player preferences. At initialisation the stored value key picks the current choice (none when it names no
// choice). Select makes another choice current, stores it, applies it (OnSelected) and notifies; the current choice
// again does nothing. Main thread.
#include "Game/Settings/OptionChoice.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/QualitySettings.h"
#include "StandIns/ScriptRuntime/List.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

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
} // namespace Brenvik
