#pragma once
// A visibility of the connection tool's controls that follows whether the selected object's highlight element has
// relations. Main thread.
#include "Game/UiState/UiVisibilityController.h"

namespace Brenvik
{
class IHighlightElementSource;

class HasRelationsVisibility final : public UiVisibilityController
{
    SCRIPT_CLASS(HasRelationsVisibility, UiVisibilityController)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<IHighlightElementSource> selectionSource;
};
} // namespace Brenvik
