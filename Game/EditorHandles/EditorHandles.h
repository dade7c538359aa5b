#pragma once
// The editing handles of a level object's editor UI: canvas elements over one world point of their owner
// (the SelectedObject of the UI's IEditorSelectionSource) that turn left-button drags on themselves into
// edits of the owner through one of the editor's drag tools, which decide whether a drag may start and
// own its cancel. A handle edits only while the drag it began runs in its tool. Main thread.
#include "Game/EditorTools/IScreenOverlay.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"
#include "ScriptAPI/UI/EventSystems/EventHandlers.h"

#include <cstdint>

namespace QuarnEngine
{
class Camera;
}

namespace Brenvik
{
using ScriptRuntime::Ref;
class EditorObjectDragTool;
class EditorPointDragTool;
class IEditorSelectionSource;
class LaunchPad;
class LevelEditorObject;
class ObjectMoveTool;
class ResizeTool;
class RotationMover;
class ShapePoint;
class SnapAnchor;
namespace Session
{
class SelectionManager;
}

class EditorHandle : public Ostrevan::ExtendedBehaviour,
                     public IScreenOverlay,
                     public QuarnEngine::UI::IPointerEnterHandler,
                     public QuarnEngine::UI::IPointerExitHandler,
                     public QuarnEngine::UI::IPointerClickHandler,
                     public QuarnEngine::UI::IBeginDragHandler,
                     public QuarnEngine::UI::IDragHandler,
                     public QuarnEngine::UI::IEndDragHandler
{
    SCRIPT_CLASS(EditorHandle, Ostrevan::ExtendedBehaviour)

public:
    using PointerEventData = QuarnEngine::UI::PointerEventData;

    // The base, the selection source, the selection and the handle's tool; then OnResolved.
    Ref<System::Object> OnInitialize() override;
    // Hovers and clicks count as hovers and clicks on the owner; leaving a handle onto anything but the
    // owner moves the focus there (none over empty space).
    void OnPointerEnter(Ref<PointerEventData> eventData) override;
    void OnPointerExit(Ref<PointerEventData> eventData) override;
    void OnPointerClick(Ref<PointerEventData> eventData) override;
    // The world anchor through the world camera to the screen, back through the canvas camera, into the
    // parent's space at z 0; without either camera, or, for the handles that need their owner, before the
    // selection source has initialised, the handle stays where it is.
    void UpdateScreenPosition(Ref<QuarnEngine::Camera> worldCamera, Ref<QuarnEngine::Camera> canvasCamera) override;

    // The selection source's object; null before the source is found.
    Ref<LevelEditorObject> Owner();
    // The source is there and has initialised.
    bool IsSourceReady();

    Ref<IEditorSelectionSource> selectionSource;
    Ref<Session::SelectionManager> selection;

protected:
    static bool IsLeft(const Ref<PointerEventData>& eventData);
    // The x and y of (rotation of degrees about z) applied to direction, times length.
    SCRIPT_HIDDEN static QuarnEngine::Vector2 Turned(float degrees, QuarnEngine::Vector3 direction, float length);
    // The step resolving the handle's tool.
    virtual Ref<Ostrevan::IAwaitable> ResolveTool() = 0;
    // After the references: the cancel callback, the edited component, the first anchor.
    virtual void OnResolved() {}
    // The world point the handle sits over; false: the handle is not placed now.
    virtual bool TryGetWorldAnchor(QuarnEngine::Vector3& anchor) = 0;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> InitializeHandle();
};

// A handle whose edit its tool can cancel: dragging marks the drag it began, the saved values are put
// back at a cancel.
class ValueEditHandle : public EditorHandle
{
    SCRIPT_CLASS(ValueEditHandle, EditorHandle)

public:
    Ref<Ostrevan::IAwaitable> ResolveTool() override;
    void OnResolved() override;
    void OnDestroy();
    void OnBeginDrag(Ref<PointerEventData> eventData) override;
    void OnDrag(Ref<PointerEventData> eventData) override;
    void OnEndDrag(Ref<PointerEventData> eventData) override;
    // The drag tool's cancel: the saved values back, when this handle's drag ran.
    void RestoreValues(QuarnEngine::Vector3 startPosition);

    Ref<EditorObjectDragTool> dragTool;
    bool dragging = false;

protected:
    // Where the tool's drag starts; the values are saved before it.
    virtual QuarnEngine::Vector3 SaveAndGetStart() = 0;
    virtual void ApplyDrag(QuarnEngine::Vector2 world) = 0;
    virtual void Restore() = 0;

private:
    Ref<System::Action<QuarnEngine::Vector3>> m_OnCancelled;
};

// The launch direction and speed of the owner's LaunchPad (angle -85..85 whole degrees from the pad's up
// axis; speed 1..100 from the pointer's distance 2..10).
class LaunchPadHandle final : public ValueEditHandle
{
    SCRIPT_CLASS(LaunchPadHandle, ValueEditHandle)

public:
    static constexpr float kAngleLimit = 85.0f;

    void OnResolved() override;
    void ComputeOffset();
    // The launch angle for a signed angle from the pad's up axis: clamped to the limit, then rounded
    // (halves to even).
    static float LaunchAngleFor(float signedAngle);

    Ref<LaunchPad> target;
    QuarnEngine::Vector2 offset{};
    float speedMin = 1.0f;
    float speedMax = 100.0f;
    float distanceMin = 2.0f;
    float distanceMax = 10.0f;
    float savedSpeed = 0.0f;
    float savedAngle = 0.0f;

protected:
    bool TryGetWorldAnchor(QuarnEngine::Vector3& anchor) override;
    QuarnEngine::Vector3 SaveAndGetStart() override;
    void ApplyDrag(QuarnEngine::Vector2 world) override;
    void Restore() override;
};

// The sweep of the owner's RotationMover (-270..270), by whole degrees of the pointer's turn.
class TurnHandle final : public ValueEditHandle
{
    SCRIPT_CLASS(TurnHandle, ValueEditHandle)

public:
    static constexpr float kRadius = 6.8f;
    static constexpr int32_t kSweepLimit = 270;

    void OnResolved() override;
    // On the end of the sweep (startAngle + angle), kRadius out.
    void ComputeOffset();

    Ref<RotationMover> target;
    QuarnEngine::Vector2 offset{};
    int32_t savedTurn = 0;

protected:
    bool TryGetWorldAnchor(QuarnEngine::Vector3& anchor) override;
    QuarnEngine::Vector3 SaveAndGetStart() override;
    void ApplyDrag(QuarnEngine::Vector2 world) override;
    void Restore() override;
};

// One point of the owner's shape (the point drag tool); a double click removes it.
class PathPointHandle final : public EditorHandle
{
    SCRIPT_CLASS(PathPointHandle, EditorHandle)

public:
    Ref<Ostrevan::IAwaitable> ResolveTool() override;
    void OnBeginDrag(Ref<PointerEventData> eventData) override;
    void OnDrag(Ref<PointerEventData> eventData) override;
    void OnEndDrag(Ref<PointerEventData> eventData) override;
    void OnPointerClick(Ref<PointerEventData> eventData) override;

    Ref<EditorPointDragTool> dragTool;
    Ref<ShapePoint> point;

protected:
    bool TryGetWorldAnchor(QuarnEngine::Vector3& anchor) override;
};

// The owner's position through one of its snap anchors (the move tool).
class SnapAnchorHandle final : public EditorHandle
{
    SCRIPT_CLASS(SnapAnchorHandle, EditorHandle)

public:
    Ref<Ostrevan::IAwaitable> ResolveTool() override;
    void OnBeginDrag(Ref<PointerEventData> eventData) override;
    void OnDrag(Ref<PointerEventData> eventData) override;
    void OnEndDrag(Ref<PointerEventData> eventData) override;

    Ref<ObjectMoveTool> dragTool;
    Ref<SnapAnchor> anchor;

protected:
    bool TryGetWorldAnchor(QuarnEngine::Vector3& world) override;
};

enum class ResizeEdge : int32_t
{
    Left = 0,
    Right = 1,
    Top = 2,
    Bottom = 3,
};

// One edge of the owner's rectangle (its position is the bottom-left corner, its scale the size), on a
// grid of 3 units (1.5 for the top edge), never smaller than 3 units.
class ResizeHandle final : public EditorHandle
{
    SCRIPT_CLASS(ResizeHandle, EditorHandle)

public:
    static constexpr float kMinimumSize = 3.0f;
    static constexpr float kStep = 3.0f;
    static constexpr float kTopStep = 1.5f;

    Ref<Ostrevan::IAwaitable> ResolveTool() override;
    void OnResolved() override;
    void OnDestroy();
    void OnBeginDrag(Ref<PointerEventData> eventData) override;
    void OnDrag(Ref<PointerEventData> eventData) override;
    void OnEndDrag(Ref<PointerEventData> eventData) override;
    // The resize tool's cancel: position and scale back, when this handle's drag ran.
    void RestoreTransform(QuarnEngine::Vector3 startPosition);
    // The midpoint of the edge on the owner's rectangle.
    QuarnEngine::Vector2 EdgeMidpoint();

    Ref<ResizeTool> dragTool;
    ResizeEdge edge = ResizeEdge::Left;
    QuarnEngine::Vector2 offset{};
    QuarnEngine::Vector3 savedPosition{};
    QuarnEngine::Vector3 savedScale{1.0f, 1.0f, 0.0f};
    bool dragging = false;

protected:
    bool TryGetWorldAnchor(QuarnEngine::Vector3& anchor) override;

private:
    Ref<System::Action<QuarnEngine::Vector3>> m_OnCancelled;
};
} // namespace Brenvik

SCRIPT_ENUM(Brenvik::ResizeEdge)
