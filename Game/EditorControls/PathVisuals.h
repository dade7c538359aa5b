#pragma once
// The level editor's link and path visuals: ConnectionDragLine stretches a canvas line from its anchor to
// the pointer while a connection is drawn; PathColliderChain gives a path one box collider per segment,
// so that it collides along its whole length; PathEndArrow shows an arrow beside the first or last point
// of a path, pointing outward; ExtendPathButton adds a point beyond the first or last one. Main thread.
#include "Game/LevelEditor/IEditorSelectionSource.h"
#include "Game/Menus/TargetedButton.h"
#include "Game/UiState/TypedUiVisibilityController.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/UIModule/Canvas.h"

#include <cstdint>

namespace Brenvik
{
class ConnectionTool;
class EditorInteractionState;
class IHighlightElement;
class IHighlightElementSource;
class LevelEditorObject;
class PathPointHandle;
class PolylineShape;
class ShapePoint;

class ConnectionDragLine final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(ConnectionDragLine, Ostrevan::ExtendedBehaviour)

public:
    Ref<System::Object> OnInitialize() override;
    void OnDestroy();
    Ref<IHighlightElement> get_CurrentElement();
    // The line's length becomes the anchor-local distance to the pointer and its rotation that
    // direction's angle from the x axis (0 on the anchor itself).
    void UpdateLine(QuarnEngine::Vector2 screenPosition);

    Ref<ConnectionTool> connectionTool;
    Ref<QuarnEngine::Canvas> canvas;
    Ref<EditorInteractionState> editorState;
    Ref<IHighlightElementSource> elementSource;
    Ref<QuarnEngine::RectTransform> line;
    Ref<QuarnEngine::RectTransform> anchor;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> InitializeSteps();

    Ref<System::Action<QuarnEngine::Vector2>> m_OnPointerMoved;
};

class PathColliderChain final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(PathColliderChain, Ostrevan::ExtendedBehaviour)

public:
    SCRIPT_HIDDEN static constexpr const char* kSegmentName = "Path Segment";

    Ref<System::Object> OnInitialize() override;
    void OnEnable();
    void OnDisable();
    // One box per segment under this object, made afresh; then the owner's physics.
    void Build();

    float thickness = 2.0f;
    float extraLength = 0.5f;
    Ref<PolylineShape> pathShape;
    Ref<LevelEditorObject> owner;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> InitializeSteps();
    SCRIPT_HIDDEN void Subscribe(bool subscribe);

    Ref<System::Action<>> m_OnChanged;
    bool m_Subscribed = false;
};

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
