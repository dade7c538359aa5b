#pragma once
// The canvas UI's slider: a value between a minimum and a maximum (0 and 1 by default), rounded to whole
// numbers (halves to even) when wholeNumbers is set; the setter clamps, stores and raises onValueChanged
// only on a change. The value shows by the anchors of a fill rectangle and of a handle rectangle inside
// the track. A press on the handle keeps the grab point under the pointer while dragging; a press
// elsewhere on the track jumps there. Move events along the axis step the value (a tenth of the range,
// or 1 with whole numbers). Main thread.
#include "ScriptAPI/Core/Events/GenericEvents.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/UI/ICanvasElement.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/Selectable.h"

namespace QuarnEngine::UI
{
class Image;

class Slider : public Selectable,
               public IDragHandler,
               public IInitializePotentialDragHandler,
               public ICanvasElement
{
    SCRIPT_CLASS(Slider, Selectable)

public:
    enum class Direction : int32_t
    {
        LeftToRight = 0,
        RightToLeft = 1,
        BottomToTop = 2,
        TopToBottom = 3,
    };
    enum class Axis : int32_t
    {
        Horizontal = 0,
        Vertical = 1,
    };

    void Ctor();

    ScriptRuntime::Ref<RectTransform> get_fillRect() { return m_FillRect; }
    void set_fillRect(ScriptRuntime::Ref<RectTransform> value);
    ScriptRuntime::Ref<RectTransform> get_handleRect() { return m_HandleRect; }
    void set_handleRect(ScriptRuntime::Ref<RectTransform> value);
    Direction get_direction() { return m_Direction; }
    void set_direction(Direction value);
    float get_minValue() { return m_MinValue; }
    // A new bound clamps the value again (raising onValueChanged when that moves it).
    void set_minValue(float value);
    float get_maxValue() { return m_MaxValue; }
    void set_maxValue(float value);
    bool get_wholeNumbers() { return m_WholeNumbers; }
    void set_wholeNumbers(bool value);
    virtual float get_value();
    virtual void set_value(float value);
    // Stores the clamped value without raising onValueChanged.
    void SetValueWithoutNotify(float value);
    // 0 when the bounds are (about) equal; the setter clamps the fraction to 0..1.
    float get_normalizedValue();
    void set_normalizedValue(float value);
    // 1 with whole numbers, else a tenth of the range.
    float get_stepSize();
    // Sets the direction and, when asked, mirrors the slider's rectangles to match it.
    void SetDirection(Direction direction, bool includeRectLayouts);

    // A left-button press on the handle remembers the grab point; elsewhere it moves the value there.
    void OnPointerDown(ScriptRuntime::Ref<PointerEventData> eventData) override;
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

    ScriptRuntime::Ref<Events::QuarnEventOf<float>> onValueChanged;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override;
    void OnDidApplyAnimationProperties() override;
    virtual void Set(float input, bool sendCallback);

private:
    SCRIPT_HIDDEN int32_t AxisIndex() const;
    SCRIPT_HIDDEN bool Reversed() const;
    SCRIPT_HIDDEN float ClampValue(float input);
    SCRIPT_HIDDEN void UpdateCachedReferences();
    SCRIPT_HIDDEN void UpdateVisuals();
    // The fill image is a filled one: the value drives its fill amount, not the fill's anchors.
    SCRIPT_HIDDEN bool FillsByAmount();
    SCRIPT_HIDDEN bool MayDrag(const ScriptRuntime::Ref<PointerEventData>& eventData);
    SCRIPT_HIDDEN void UpdateDrag(const ScriptRuntime::Ref<PointerEventData>& eventData);
    SCRIPT_HIDDEN void Notify();

    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<RectTransform> m_FillRect;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<RectTransform> m_HandleRect;
    SCRIPT_ATTR(SerializeField) Direction m_Direction = Direction::LeftToRight;
    SCRIPT_ATTR(SerializeField) float m_MinValue = 0.0f;
    SCRIPT_ATTR(SerializeField) float m_MaxValue = 1.0f;
    SCRIPT_ATTR(SerializeField) bool m_WholeNumbers = false;
    SCRIPT_ATTR(SerializeField) float m_Value = 0.0f;

    ScriptRuntime::Ref<Image> m_FillImage;
    ScriptRuntime::Ref<Transform> m_FillTransform;
    ScriptRuntime::Ref<RectTransform> m_FillContainerRect;
    ScriptRuntime::Ref<Transform> m_HandleTransform;
    ScriptRuntime::Ref<RectTransform> m_HandleContainerRect;
    Vector2 m_Offset{};
};
} // namespace QuarnEngine::UI

SCRIPT_ENUM(QuarnEngine::UI::Slider::Direction)
SCRIPT_ENUM(QuarnEngine::UI::Slider::Axis)
