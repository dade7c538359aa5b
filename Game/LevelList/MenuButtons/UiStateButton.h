#pragma once
// A level menu button that sets a UI state key to its value (or clears it to the empty value) when
// clicked while enabled, notifying. Main thread.
#include "Game/Menus/ButtonClickHandler.h"

namespace Brenvik
{
class UiStateModel;

class UiStateButton : public ButtonClickHandler
{
    SCRIPT_CLASS(UiStateButton, ButtonClickHandler)

public:
    Ref<System::Object> OnInitialize() override;
    void OnClick() override;

    Ref<System::String> stateKey;
    Ref<System::String> stateValue;
    Ref<UiStateModel> uiStates;
    bool clearState = false;
};
} // namespace Brenvik
