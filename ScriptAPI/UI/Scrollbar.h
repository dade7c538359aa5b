#pragma once
// The canvas UI's scroll bar: a handle sliding along a track (the handle's parent). Its value (0 to 1)
// places the handle, its size (0 to 1) is the handle's share of the track, and a number of steps above 1
// reads the value on that grid. Dragging the handle keeps the grab point under the pointer; holding a
// left-button press on the track beside the handle pages the value by the size towards the pointer at
// the end of every frame until the handle covers it (not clamped, so the stored value may leave 0..1).
// Move events along its axis step the value; in automatic navigation they never leave the bar along
// that axis. Each change raises onValueChanged with the stepped value. Main thread.
#include "ScriptAPI/Core/Events/GenericEvents.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/UI/ICanvasElement.h"
#include "ScriptAPI/UI/Selectable.h"
#include "StandIns/ScriptRuntime/Enumerator.h"

namespace QuarnEngine::UI
{
class Scrollbar : public Selectable,
                  public IBeginDragHandler,
                  public IDragHandler,
                  public IInitializePotentialDragHandler,
                  public ICanvasElement
{
    SCRIPT_CLASS(Scrollbar, Selectable)

public:
    enum class Direction : int32_t
    {
        LeftToRight = 0,
        RightToLeft = 1,
        BottomToTop = 2,
        TopToBottom = 3,
    };

    void Ctor();

    ScriptRuntime::Ref<RectTransform> get_handleRect() { return m_HandleRect; }
    void set_handleRect(ScriptRuntime::Ref<RectTransform> value);
    Direction get_direction() { return m_Direction; }
    void set_direction(Direction value);
    // The stored value on the steps' grid (as stored without steps).
    float get_value();
    void set_value(float value);
    void SetValueWithoutNotify(float value);
    float get_size() { return m_Size; }
    // Clamped to 0..1.
    void set_size(float value);
    int32_t get_numberOfSteps() { return m_NumberOfSteps; }
    void set_numberOfSteps(int32_t value);
    // One step of the grid with more than one step, else a tenth.
    float get_stepSize();
    ScriptRuntime::Ref<Events::QuarnEventOf<float>> get_onValueChanged() { return m_OnValueChanged; }
    void set_onValueChanged(ScriptRuntime::Ref<Events::QuarnEventOf<float>> value) { m_OnValueChanged = value; }
    // Sets the direction and, when asked, mirrors the bar's rectangles to match it.
    void SetDirection(Direction direction, bool includeRectLayouts);

    void OnPointerDown(ScriptRuntime::Ref<PointerEventData> eventData) override;
    void OnPointerUp(ScriptRuntime::Ref<PointerEventData> eventData) override;
    // Ends the click repeat; a drag begun on the handle keeps its grab point.
    void OnBeginDrag(ScriptRuntime::Ref<PointerEventData> eventData) override;
    void OnDrag(ScriptRuntime::Ref<PointerEventData> eventData) override;
    // Dragging starts without the pixel threshold.
    void OnInitializePotentialDrag(ScriptRuntime::Ref<PointerEventData> eventData) override;
    void OnMove(ScriptRuntime::Ref<AxisEventData> eventData) override;
    ScriptRuntime::Ref<Selectable> FindSelectableOnLeft() override;
    ScriptRuntime::Ref<Selectable> FindSelectableOnRight() override;
    ScriptRuntime::Ref<Selectable> FindSelectableOnUp() override;
    ScriptRuntime::Ref<Selectable> FindSelectableOnDown() override;

    void Rebuild(CanvasUpdate) override {}
    void LayoutComplete() override {}
    void GraphicUpdateComplete() override {}
    ScriptRuntime::Ref<Transform> get_transform() override { return Component::get_transform(); }
    bool IsDestroyed() override { return UIBehaviour::IsDestroyed(); }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override;
    virtual void Set(float input, bool sendCallback);

private:
    SCRIPT_HIDDEN int32_t AxisIndex() const;
    SCRIPT_HIDDEN bool Reversed() const;
    SCRIPT_HIDDEN float Stepped() const;
    SCRIPT_HIDDEN void UpdateCachedReferences();
    SCRIPT_HIDDEN void UpdateVisuals();
    SCRIPT_HIDDEN bool MayDrag(const ScriptRuntime::Ref<PointerEventData>& eventData);
    SCRIPT_HIDDEN void UpdateDrag(const ScriptRuntime::Ref<PointerEventData>& eventData);
    SCRIPT_HIDDEN ScriptRuntime::Ref<System::Collections::IEnumerator> ClickRepeat(ScriptRuntime::Ref<PointerEventData> eventData);

    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<RectTransform> m_HandleRect;
    SCRIPT_ATTR(SerializeField) Direction m_Direction = Direction::LeftToRight;
    SCRIPT_ATTR(SerializeField) float m_Value = 0.0f;
    SCRIPT_ATTR(SerializeField) float m_Size = 0.2f;
    SCRIPT_ATTR(SerializeField) int32_t m_NumberOfSteps = 0;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<Events::QuarnEventOf<float>> m_OnValueChanged;

    ScriptRuntime::Ref<RectTransform> m_ContainerRect;
    Vector2 m_Offset{};
    ScriptRuntime::Ref<Coroutine> m_PointerDownRepeat;
    bool isPointerDownAndNotDragging = false;
};
} // namespace QuarnEngine::UI

SCRIPT_ENUM(QuarnEngine::UI::Scrollbar::Direction)
