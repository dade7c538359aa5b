#pragma once
// Shown while any of the design slots 1 to 7 of the current level holds a save. While active it also
// follows the changes of the level progress store there was at its activation.
#include "Game/Menus/ButtonClickHandler.h"
#include "Game/UiState/BoundLabel.h"
#include "Game/UiState/TextBuilder.h"
#include "Game/UiState/UiVisibilityController.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;
class LevelProgressStore;
class LevelSource;

class SavedBridgesPanel final : public UiVisibilityController
{
    SCRIPT_CLASS(SavedBridgesPanel, UiVisibilityController)

public:
    Ref<System::Object> OnInitialize() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void OnRefresh() override;
    // Shown when the level source has a level with a save in one of the design slots.
    void Follow();

    Ref<LevelSource> levelSource;

private:
    Ref<LevelProgressStore> followedStore;
    Ref<System::Action<>> m_Follow;
};
} // namespace Brenvik
