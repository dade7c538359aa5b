#pragma once
// StrokeVisibilityController: shows the children of its object exactly while the path tool has a stroke in
// progress (at once, unanimated). Main thread.
#include "Game/UiState/UiVisibilityController.h"

namespace Brenvik
{
class PathGridEditor;

class StrokeVisibilityController final : public UiVisibilityController
{
    SCRIPT_CLASS(StrokeVisibilityController, UiVisibilityController)

public:
    Ref<System::Object> OnInitialize() override;
    void Update();

    Ref<PathGridEditor> editor;
};
} // namespace Brenvik
