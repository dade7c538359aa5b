#pragma once
// A connection control shown while its highlight element source is ready. Main thread.
#include "Game/Highlights/IHighlightElementSource.h"
#include "Game/UiState/TypedUiVisibilityController.h"

namespace Brenvik
{
class ReadyVisibility final : public TypedUiVisibilityController<IHighlightElementSource>
{
    SCRIPT_CLASS(ReadyVisibility, TypedUiVisibilityController<IHighlightElementSource>)

public:
    void OnRefresh() override;
};
} // namespace Brenvik
