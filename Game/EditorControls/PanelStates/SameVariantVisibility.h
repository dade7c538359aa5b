#pragma once
// A visibility of the level editor's panel that follows whether the chosen variant is the one the selected object has.
// Main thread.
#include "Game/EditorTools/KindPalette/KindSource.h"
#include "Game/UiState/TypedUiVisibilityController.h"

namespace Brenvik
{
class SameVariantVisibility final : public TypedUiVisibilityController<VariantSource>
{
    SCRIPT_CLASS(SameVariantVisibility, TypedUiVisibilityController<VariantSource>)

public:
    // The name of the second variant source: the variant of the selected object.
    SCRIPT_HIDDEN static constexpr const char* kOtherSourceName = "Selected Variant";

    Ref<System::Object> OnInitialize() override;
    // Shown while both sources hold the same variant; hidden, whatever the invert flag, while either one
    // has none.
    void OnRefresh() override;

    Ref<VariantSource> otherVariantSource;
};
} // namespace Brenvik
