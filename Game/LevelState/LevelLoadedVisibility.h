#pragma once
// LevelLoadedVisibility: shows its user-interface children exactly while the scene's level source holds a
// level. The answer is taken when the object is enabled (and, for the first enable, once the level source
// is resolved); later changes show only at the next enable. Main thread.
#include "Game/LevelState/LevelSource.h"
#include "Game/UiState/TypedUiVisibilityController.h"

namespace Brenvik
{
class LevelLoadedVisibility final : public TypedUiVisibilityController<LevelSource>
{
    SCRIPT_CLASS(LevelLoadedVisibility, TypedUiVisibilityController<LevelSource>)

public:
    Ref<System::Object> OnInitialize() override;
    Ref<System::Collections::IEnumerator> Initialize();
    void OnEnable();
    void ApplyLevelLoaded();
};
} // namespace Brenvik
