#pragma once
// A visibility of the connection tool's controls that follows the highlight state of the selected object's highlight
// element. Main thread.
#include "Game/UiState/UiVisibilityController.h"

#include <cstdint>

namespace Brenvik
{
class IHighlightElementSource;

class ElementStateVisibility final : public UiVisibilityController
{
    SCRIPT_CLASS(ElementStateVisibility, UiVisibilityController)

public:
    Ref<System::Object> OnInitialize() override;
    // Shown while the element's highlight state is the value.
    void OnRefresh() override;

    Ref<IHighlightElementSource> selectionSource;
    int32_t value = 0;
};
} // namespace Brenvik
