#pragma once
// LoadSceneButton: a menu button that loads one fixed scene, the menu ("Menu"), through the scene loader,
// asynchronously, after the loader's own delay. Main thread.
#include "Game/Menus/ButtonClickHandler.h"

namespace Brenvik
{
class LoadSceneButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(LoadSceneButton, ButtonClickHandler)

public:
    SCRIPT_HIDDEN static constexpr const char* kSceneName = "Menu";

    void OnClick() override;
};
} // namespace Brenvik
