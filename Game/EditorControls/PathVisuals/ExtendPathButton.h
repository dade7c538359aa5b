#pragma once
// The level editor's button that adds a point to a path beyond its first or last one. Main thread.
#include "Game/LevelEditor/IEditorSelectionSource.h"
#include "Game/Menus/TargetedButton.h"

namespace Brenvik
{
class PathPointHandle;
class PolylineShape;

class ExtendPathButton final : public TargetedButton<IEditorSelectionSource>
{
    SCRIPT_CLASS(ExtendPathButton, TargetedButton<IEditorSelectionSource>)

public:
    Ref<System::Object> OnInitialize() override;
    // A new point extendDistance beyond the handle's end point, on the unit grid: first in the list at the
    // first point, else last. A point no longer in the path is logged and changes nothing.
    void OnClick() override;

    Ref<PathPointHandle> pointHandle;
    Ref<PolylineShape> path;
    float extendDistance = 5.0f;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> InitializeSteps();
};
} // namespace Brenvik
