#pragma once
// QuarnEngine.SliderHandler and QuarnEngine.SliderState: the event logic that value sliders and the
// thumbs of scroll bars share. A handler is built afresh for each control call from its arguments;
// what must last between events (where and at which value a drag began) is the control's SliderState
// in the control state store, and the repeating page steps of a held trough press live in
// GUI.nextStepTime and GUI.scrollBarTroughSide. Positions along the slider's axis are x for a
// horizontal slider and y for a vertical one. Main thread, inside an OnGUI pass.
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/IMGUI/GUIStyle.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine
{
// Where a slider's drag began, per control id.
class SliderState final : public System::Object
{
    SCRIPT_CLASS(SliderState, System::Object)

public:
    void Ctor() {}

    float pressPosition = 0.0f; // the mouse along the axis, relative to the slider, at the press
    float pressValue = 0.0f;
    bool dragging = false;
};

struct SliderHandler
{
    SCRIPT_STRUCT(SliderHandler)

    Rect area;
    float value;
    float pageSize; // 0 for a plain slider; a scroll bar's thumb size in value units
    float rangeStart;
    float rangeEnd; // may be below rangeStart: a reversed slider
    ScriptRuntime::Ref<GUIStyle> slider;
    ScriptRuntime::Ref<GUIStyle> thumbStyle;
    bool horizontal;
    int32_t controlId;

    void Ctor(Rect position, float currentValue, float size, float start, float end,
              ScriptRuntime::Ref<GUIStyle> sliderStyle, ScriptRuntime::Ref<GUIStyle> thumb, bool isHorizontal,
              int32_t id);

    // The new value for the current event; unchanged without both styles.
    float Run();

    SCRIPT_HIDDEN float LowestValue() const;
    SCRIPT_HIDDEN float HighestValue() const;
    SCRIPT_HIDDEN float ClampToRange(float v) const;
    SCRIPT_HIDDEN float PixelsPerValue();
    SCRIPT_HIDDEN Rect ThumbArea();
    // The thumb grown to at least 12 by 12 about its centre, so that a thin thumb can still be caught.
    SCRIPT_HIDDEN Rect ThumbHitArea();

private:
    SCRIPT_HIDDEN float OnMouseDown();
    SCRIPT_HIDDEN float OnMouseDrag();
    SCRIPT_HIDDEN float OnMouseUp();
    SCRIPT_HIDDEN float OnRepaint();
    SCRIPT_HIDDEN float PageStep();
    SCRIPT_HIDDEN void BeginDrag(float v);
    SCRIPT_HIDDEN ScriptRuntime::Ref<SliderState> State();
    SCRIPT_HIDDEN float ClampedValue() const { return ClampToRange(value); }
    SCRIPT_HIDDEN bool RangeIsEmpty() const { return rangeStart == rangeEnd; }
    SCRIPT_HIDDEN bool PagesOnTroughClick() const;
    SCRIPT_HIDDEN float MouseAlongAxis() const;
    SCRIPT_HIDDEN float ThumbLength();
    SCRIPT_HIDDEN int32_t TroughSideOfMouse();
    SCRIPT_HIDDEN float ValueUnderMouse();
};
} // namespace QuarnEngine
