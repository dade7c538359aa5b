#pragma once
// The level editor's path end arrow, shown beside the first or last point of a path, pointing outward. Main thread.
#include "Game/LevelEditor/IEditorSelectionSource.h"
#include "Game/UiState/TypedUiVisibilityController.h"
#include "ScriptAPI/Core/Vector2.h"

#include <cstdint>

namespace Brenvik
{
class PathPointHandle;
class PolylineShape;
class ShapePoint;

class PathEndArrow final : public TypedUiVisibilityController<IEditorSelectionSource>
{
    SCRIPT_CLASS(PathEndArrow, TypedUiVisibilityController<IEditorSelectionSource>)

public:
    // The outward direction at point index of the points, or false for a point that is no end. An end
    // whose neighbour coincides with it looks one point further in.
    SCRIPT_HIDDEN static bool OutwardDirection(const Ref<System::Collections::Generic::List<ShapePoint>>& points,
                                               int32_t index, QuarnEngine::Vector2& direction);

    Ref<System::Object> OnInitialize() override;
    void OnEnable();
    void OnDisable();
    void UpdateArrow();

    Ref<PathPointHandle> pointHandle;
    Ref<PolylineShape> path;
    int32_t distance = 32;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> InitializeSteps();
    SCRIPT_HIDDEN void Subscribe(bool subscribe);

    Ref<System::Action<>> m_OnChanged;
    bool m_Subscribed = false;
};
} // namespace Brenvik
