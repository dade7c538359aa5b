#pragma once
// The base of every control of the options page: bound to the page's apply request (MenuRequestA) and
// revert request (MenuRequestB) from the end of its initialisation to its destruction, OnShown when
// enabled, and IsModified while it holds a choice not applied. Main thread.
#include "Game/Localization/LocalizationService.h"
#include "Game/Settings/AudioVolumeApplier.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class OptionDropdown : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(OptionDropdown, Ostrevan::ExtendedBehaviour)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void OnActivate() override;
    void OnUninitialize() override;

    virtual void Apply() = 0;
    virtual void OnShown() = 0;
    virtual void Revert() = 0;
    virtual bool IsModified() = 0;
    bool get_HasPendingChoice() { return IsModified(); }

    Ref<AudioVolumeApplier> optionsPage;
    Ref<LocalizationService> texts;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
};
} // namespace Brenvik
