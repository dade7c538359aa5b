#pragma once
// MenuSceneButton: the sample menu's start button, a menu button that loads its scene (sceneName, scene
// data) through the scene loader, asynchronously and after the loader's default delay. Main thread.
#include "Game/Menus/ButtonClickHandler.h"

namespace SampleGame
{
using ScriptRuntime::Ref;

class MenuSceneButton final : public Brenvik::ButtonClickHandler
{
    SCRIPT_CLASS(MenuSceneButton, Brenvik::ButtonClickHandler)

public:
    void OnClick() override;

    Ref<System::String> sceneName;
};
} // namespace SampleGame
