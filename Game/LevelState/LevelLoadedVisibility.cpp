#include "Game/LevelState/LevelLoadedVisibility.h"

namespace Brenvik
{
Ref<System::Object> LevelLoadedVisibility::OnInitialize()
{
    return Ref<System::Object>(Initialize());
}

Ref<System::Collections::IEnumerator> LevelLoadedVisibility::Initialize()
{
    // The first enable comes before the level source is resolved and the default child state is applied:
    // its answer is taken here instead, so a scene without a level never flashes the children.
    co_yield TypedUiVisibilityController<LevelSource>::OnInitialize();
    ApplyLevelLoaded();
}

void LevelLoadedVisibility::OnEnable()
{
    TypedUiVisibilityController<LevelSource>::OnEnable();
    if (target)
        ApplyLevelLoaded();
}

void LevelLoadedVisibility::ApplyLevelLoaded()
{
    SetVisible(target && target->get_HasLevel());
}
} // namespace Brenvik
