#pragma once
// A visibility of the level editor's panel that follows whether the kind source's kind offers a choice of variants.
// Main thread.
#include "Game/EditorTools/KindPalette/KindSource.h"
#include "Game/UiState/TypedUiVisibilityController.h"

namespace Brenvik
{
class VariantChoiceVisibility final : public TypedUiVisibilityController<KindSource>
{
    SCRIPT_CLASS(VariantChoiceVisibility, TypedUiVisibilityController<KindSource>)

public:
    // Shown while the source's kind has more than one variant.
    void OnRefresh() override;
};
} // namespace Brenvik
