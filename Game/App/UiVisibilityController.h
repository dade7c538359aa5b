#pragma once
// The visibility base of user-interface elements: it shows or hides the children of its object. Its
// initialisation sets them from defaultVisible (at once, completing at once); subclasses compute their
// visibility in OnRefresh and end in SetVisible, which applies the value XOR invert and does nothing
// when that equals the visibility it set last. Disabling forgets that visibility, so the next SetVisible
// applies whatever it is given. Changes are made at once (no animated transition). Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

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
    // Whether SetVisible applied a visibility since the default state or the last disabling, and which.
    bool get_HasVisibility() { return hasVisibility; }
    bool get_IsVisible() { return visible; }

    bool defaultVisible = true;
    bool invert = false;

private:
    void ShowChildren(bool show);

    bool hasVisibility = false;
    bool visible = false;
};
} // namespace Brenvik
