#pragma once
// A visibility of the level editor's panel that follows whether the kind source has a kind. Main thread.
#include "Game/EditorTools/KindPalette/KindSource.h"
#include "Game/UiState/TypedUiVisibilityController.h"

namespace Brenvik
{
class SourceReadyVisibility final : public UiVisibilityController
{
    SCRIPT_CLASS(SourceReadyVisibility, UiVisibilityController)

public:
    // The name of the kind source it follows.
    SCRIPT_HIDDEN static constexpr const char* kKindSourceName = "Kind Source";

    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<KindSource> kindSource;
};
} // namespace Brenvik
