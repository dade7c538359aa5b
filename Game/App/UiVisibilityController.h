#pragma once
// UiVisibilityController: the base of interface elements that show or hide themselves by a state they
// compute (in their refresh, ending in SetVisible): its children are switched on or off. So far every
// change is applied at once; the two wait lists are where the transitions' waits will be kept. A disabled
// controller forgets its visibility, so the next SetVisible applies whatever it is given. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "StandIns/ScriptRuntime/Nullable.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class UiVisibilityController : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(UiVisibilityController, Ostrevan::ExtendedBehaviour)

public:
    void Ctor();

    // The value (no value: the default visibility) exclusive-or invert; nothing when that is the current
    // visibility, else a running transition stops and the children are switched. (The Nullable form is C++
    // only: the registration cannot map Nullable parameters.)
    SCRIPT_HIDDEN void SetVisible(System::Nullable<bool> value);
    void SetVisible(bool value) { SetVisible(System::Nullable<bool>::Of(value)); }
    // The initialisation step: the children take the default visibility; completes at once.
    Ref<System::Object> ApplyDefaultChildState();
    Ref<System::Object> OnInitialize() override;
    void OnDisable();

    // Whether the children show: 1 shown, 0 hidden, -1 before the first change and after a disable.
    int32_t get_Visibility() { return visibility; }

    bool defaultVisible = true;
    bool invert = false;
    Ref<System::Collections::Generic::List<System::Object>> showWaits;
    Ref<System::Collections::Generic::List<System::Object>> hideWaits;
    int32_t visibility = -1;

private:
    SCRIPT_HIDDEN void StopTransition();
    SCRIPT_HIDDEN void ApplyToChildren(bool visible);
};
} // namespace Brenvik
