#pragma once
// Panels shown only for some input devices: each computes one condition in OnRefresh and passes it to
// the visibility base, which shows or hides its children. Their resolved components (the input mode, a
// menu button) make them refresh at every change. Input modes are InputModeController's: 0 touch, 1
// mouse and keyboard, 2 game pad. Main thread.
#include "Game/Input/InputModeController.h"
#include "Game/UiState/UiVisibilityController.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

#include <cstdint>

namespace Brenvik
{
class ButtonClickHandler;

// The flag a controller prompt panel below it follows (the part of the interface it belongs to is on).
class PanelFlagSource final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(PanelFlagSource, QuarnEngine::MonoBehaviour)

public:
    bool flag = false;
};

// Visible while its button answers input commands.
class CommandHintPanel final : public UiVisibilityController
{
    SCRIPT_CLASS(CommandHintPanel, UiVisibilityController)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<ButtonClickHandler> button;
};

// Visible in the game pad mode and, while it follows a flag source above it, only while that flag is
// on; without a source above it stops following for good.
class ControllerPromptPanel final : public UiVisibilityController
{
    SCRIPT_CLASS(ControllerPromptPanel, UiVisibilityController)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;
    // Refreshes when the followed flag changed while in the game pad mode.
    void Update();

    bool followParentFlag = true;
    Ref<InputModeController> inputMode;
    Ref<PanelFlagSource> parentFlagSource;
    bool lastParentFlag = false;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
};

// Visible while the platform supports a mouse and one is present; with the support off it disables and
// hides itself at enable and checks nothing until enabled again.
class MousePresencePanel final : public UiVisibilityController
{
    SCRIPT_CLASS(MousePresencePanel, UiVisibilityController)

public:
    void Ctor();
    void OnEnable();
    void Update();
    void OnRefresh() override;
    bool get_ShouldShow();

    bool mouseShown = false;
    bool mouseSupported = false;
};

// Visible while the input mode is mode.
class InputModeMatchPanel final : public UiVisibilityController
{
    SCRIPT_CLASS(InputModeMatchPanel, UiVisibilityController)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    int32_t mode = 0;
    Ref<InputModeController> inputMode;
};

// Visible in every input mode but touch.
class NonTouchPanel final : public UiVisibilityController
{
    SCRIPT_CLASS(NonTouchPanel, UiVisibilityController)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<InputModeController> inputMode;
};
} // namespace Brenvik
