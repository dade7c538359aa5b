#pragma once
// The tutorial's panels and buttons on the level screen. The highlight overlay shows while the tutorial
// highlights; a highlighted element's panel shows while its HighlightId's id (exact text) is one of the
// highlighted ids; the completed panel shows while the current level has a tutorial that is marked
// completed. The panels follow the tutorial controller's change notifications. The continue button
// fires Continue, the event button its own event; a click nothing waits for changes nothing. Main thread.
#include "Game/Menus/ButtonClickHandler.h"
#include "Game/UiState/UiVisibilityController.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace Brenvik
{
class LevelSource;
class NamedFlagStore;
class TutorialController;

// The id of the screen element its object stands for, as the tutorial table's Highlight rows name it.
class HighlightId final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(HighlightId, QuarnEngine::MonoBehaviour)

public:
    Ref<System::String> Id;
};

class TutorialHighlightPanel final : public UiVisibilityController
{
    SCRIPT_CLASS(TutorialHighlightPanel, UiVisibilityController)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<TutorialController> tutorial;
    Ref<HighlightId> highlightId;
};

class TutorialHighlightOverlay final : public UiVisibilityController
{
    SCRIPT_CLASS(TutorialHighlightOverlay, UiVisibilityController)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<TutorialController> tutorial;
};

class TutorialCompletedPanel final : public UiVisibilityController
{
    SCRIPT_CLASS(TutorialCompletedPanel, UiVisibilityController)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<TutorialController> tutorial;
    Ref<NamedFlagStore> completionStore;
    Ref<LevelSource> levelSource;
};

class TutorialEventButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(TutorialEventButton, ButtonClickHandler)

public:
    Ref<System::Object> OnInitialize() override;
    void OnClick() override;

    Ref<System::String> eventName;
    Ref<TutorialController> tutorial;
};

class TutorialContinueButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(TutorialContinueButton, ButtonClickHandler)

public:
    Ref<System::Object> OnInitialize() override;
    void OnClick() override;

    Ref<TutorialController> tutorial;
};
} // namespace Brenvik
