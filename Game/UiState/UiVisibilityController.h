#pragma once
// The visibility base of user-interface elements: it shows or hides the children of its object. Its
// initialisation sets them from defaultVisible (at once, completing at once); subclasses compute their
// visibility in OnRefresh and end in SetVisible, which applies the value XOR invert and does nothing
// when that equals the visibility it set last. Disabling forgets that visibility, so the next SetVisible
// applies whatever it is given. Changes are made at once (no animated transition): the two wait lists are
// where the transitions' waits will be kept, and stopping a transition only empties them. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "StandIns/ScriptRuntime/Nullable.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class UiVisibilityController : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(UiVisibilityController, Ostrevan::ExtendedBehaviour)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void OnDisable();

    // The initialisation step: the children shown or hidden by defaultVisible; completes at once.
    Ref<System::Object> ApplyDefaultChildState();
    void SetVisible(bool value);
    // No value: the default visibility. (C++ only: the registration cannot map Nullable parameters.)
    SCRIPT_HIDDEN void SetVisible(System::Nullable<bool> value) { SetVisible(value.GetValueOrDefault(defaultVisible)); }
    // Whether SetVisible applied a visibility since the default state or the last disabling, and which.
    bool get_HasVisibility() { return hasVisibility; }
    bool get_IsVisible() { return visible; }

    bool defaultVisible = true;
    bool invert = false;
    Ref<System::Collections::Generic::List<System::Object>> showWaits;
    Ref<System::Collections::Generic::List<System::Object>> hideWaits;

private:
    void ShowChildren(bool show);
    void StopTransition();

    bool hasVisibility = false;
    bool visible = false;
};
} // namespace Brenvik
