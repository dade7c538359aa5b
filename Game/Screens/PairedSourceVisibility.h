#pragma once
// Asks for its element shown while both level sources (each found by its name above it, the scene's
// registered one when unnamed) hold a level (the invert flag turning that into hidden) and hides it
// otherwise, whatever the invert flag. Main thread.
#include "Game/LevelState/LevelSource.h"
#include "Game/UiState/UiVisibilityController.h"

namespace Brenvik
{
class PairedSourceVisibility final : public UiVisibilityController
{
    SCRIPT_CLASS(PairedSourceVisibility, UiVisibilityController)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<System::String> firstSourceName;
    Ref<System::String> secondSourceName;
    Ref<LevelSource> firstSource;
    Ref<LevelSource> secondSource;
};
} // namespace Brenvik
