#pragma once
// A visibility of the editor scene that shows its children only while the selected object is of one of its kinds. Main
// thread.
#include "Game/LevelEditor/IEditorSelectionSource.h"
#include "Game/UiState/TypedUiVisibilityController.h"

#include <cstdint>

namespace Brenvik
{
class SelectionKindVisibility final : public TypedUiVisibilityController<IEditorSelectionSource>
{
    SCRIPT_CLASS(SelectionKindVisibility, TypedUiVisibilityController<IEditorSelectionSource>)

public:
    void Ctor();
    // Shown while the source is initialised and its selected object's kind is listed.
    void OnRefresh() override;

    Ref<System::Collections::Generic::List<int32_t>> kinds;
};
} // namespace Brenvik
