// The input field's pointer input: presses, drags and drags outside the rectangle, and the character
// under a screen position.
#include "ScriptAPI/UI/InputField.h"
#include "ScriptAPI/UI/InputFieldInternal.h"

#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Screen.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/IMGUI/GUIUtility.h"
#include "ScriptAPI/UI/CanvasUpdateRegistry.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"
#include "ScriptAPI/UI/EventSystems/MultipleDisplayUtilities.h"
#include "ScriptAPI/UI/LayoutElement.h"
#include "ScriptAPI/UI/SetPropertyUtility.h"
#include "ScriptAPI/UIModule/RectTransformUtility.h"
#include "ScriptAPI/UIModule/UISystemProfilerApi.h"
#include "StandIns/ScriptRuntime/Char.h"

#include <cmath>

namespace QuarnEngine::UI
{
using ScriptRuntime::Ref;

namespace
{
using namespace InputFieldDetail;
} // namespace

// ---- Pointer input ----

bool InputField::MayDrag(const Ref<PointerEventData>& eventData)
{
    // The press and drag handlers share this gate, so past it they can use m_TextComponent without
    // a check of their own.
    return IsActive() && IsInteractable() && eventData->get_button() == PointerEventData::InputButton::Left &&
           IsAlive(m_TextComponent) && (InPlaceEditing() || m_HideMobileInput);
}

void InputField::OnBeginDrag(Ref<PointerEventData> eventData)
{
    if (MayDrag(eventData))
        m_UpdateDrag = true;
}

void InputField::OnEndDrag(Ref<PointerEventData> eventData)
{
    // Clearing the flag also ends MouseDragOutsideRect the next time its loop condition is tested.
    if (MayDrag(eventData))
        m_UpdateDrag = false;
}

void InputField::OnDrag(Ref<PointerEventData> eventData)
{
    if (!MayDrag(eventData))
        return;
    Vector2 position{};
    if (!MultipleDisplayUtilities::GetRelativeMousePositionForDrag(eventData, position))
        return;
    Vector2 local{};
    RectTransformUtility::ScreenPointToLocalPointInRectangle(m_TextComponent->get_rectTransform(), position,
                                                             eventData->get_pressEventCamera(), local);
    // The index found is relative to the drawn part of the text; m_DrawStart turns it into an
    // index into the whole. With drawing from 4, a hit on 3 means 7. The anchor is left alone, so
    // the drag stretches the selection.
    SetFocusIndex(GetCharacterIndexFromPosition(local) + m_DrawStart);
    MarkGeometryAsDirty();
    m_DragPositionOutOfBounds = !RectTransformUtility::RectangleContainsScreenPoint(
        m_TextComponent->get_rectTransform(), eventData->get_position(), eventData->get_pressEventCamera());
    // The null test keeps to one running coroutine. Later drag events just update the
    // out-of-bounds flag, which that coroutine reads.
    if (m_DragPositionOutOfBounds && m_DragCoroutine.IsNull())
        m_DragCoroutine = StartCoroutine(MouseDragOutsideRect(eventData));
    eventData->Use();
}

// Extends the selection step by step while the pointer is held outside the rectangle, even if it
// rests there and no drag events arrive. It ends when the drag stops or the pointer comes back
// inside.
Ref<System::Collections::IEnumerator> InputField::MouseDragOutsideRect(Ref<PointerEventData> eventData)
{
    while (m_UpdateDrag && m_DragPositionOutOfBounds)
    {
        Vector2 position{};
        if (!MultipleDisplayUtilities::GetRelativeMousePositionForDrag(eventData, position))
            break;
        Vector2 local{};
        RectTransformUtility::ScreenPointToLocalPointInRectangle(m_TextComponent->get_rectTransform(), position,
                                                                 eventData->get_pressEventCamera(), local);
        const Rect rect = m_TextComponent->get_rectTransform()->get_rect();
        if (get_multiLine())
        {
            // The moves pass shift as true to keep the anchor in place. The second true lets the
            // selection reach the very start or end of the text from the first or last line.
            if (local.y > rect.get_yMax())
                MoveUp(true, true);
            else if (local.y < rect.get_yMin())
                MoveDown(true, true);
        }
        else
        {
            if (local.x < rect.get_xMin())
                MoveLeft(true, false);
            else if (local.x > rect.get_xMax())
                MoveRight(true, false);
        }
        UpdateLabel();
        // The delay is worked out on every pass and set on the one reused wait object, so a change
        // of line mode takes effect at the next step.
        const float delay = get_multiLine() ? kMultiLineDragDelay : kSingleLineDragDelay;
        if (m_WaitForSecondsRealtime.IsNull())
            m_WaitForSecondsRealtime = ScriptRuntime::New<WaitForRealtimeSeconds>(delay);
        else
            m_WaitForSecondsRealtime->set_duration(delay);
        co_yield m_WaitForSecondsRealtime;
    }
    // Both ways out of the loop come here; without the reset OnDrag would never start the
    // coroutine again.
    m_DragCoroutine.Reset();
}

void InputField::OnPointerDown(Ref<PointerEventData> eventData)
{
    if (!MayDrag(eventData))
        return;
    EventSystem::get_current()->SetSelectedGameObject(get_gameObject(), eventData);
    // Read before the base class handles the press; the caret is placed by the pointer further
    // down only if input was already allowed at this point.
    const bool hadFocusBefore = m_AllowInput;
    Selectable::OnPointerDown(eventData);
    // With no in-place editing and no active keyboard, the press just selects the field and leaves
    // the caret alone.
    if (!InPlaceEditing() && (m_Keyboard.IsNull() || !m_Keyboard->get_active()))
    {
        OnSelect(eventData);
        return;
    }
    if (hadFocusBefore)
    {
        Vector2 local{};
        RectTransformUtility::ScreenPointToLocalPointInRectangle(m_TextComponent->get_rectTransform(),
                                                                 eventData->get_pointerPressRaycast().screenPosition,
                                                                 eventData->get_pressEventCamera(), local);
        const int32_t index = GetCharacterIndexFromPosition(local) + m_DrawStart;
        SetAnchorIndex(index);
        SetFocusIndex(index);
    }
    UpdateLabel();
    eventData->Use();
}

// Returns -1 for a point above a first line with a positive top and the line count for one below
// the last, so callers must check both ends before using it as an index.
int32_t InputField::GetCharacterLineFromPosition(Vector2 pos, const Ref<TextGenerator>& generator)
{
    if (!get_multiLine())
        return 0;
    // Line tops and heights are in the generator's pixels, so the local position is scaled to
    // match.
    const float y = pos.y * m_TextComponent->get_pixelsPerUnit();
    float lastBottom = 0.0f;
    Ref<System::Collections::Generic::List<UILineInfo>> lines = generator->get_lines();
    for (int32_t i = 0; i < generator->get_lineCount(); ++i)
    {
        const float top = (*lines)[i].topY;
        const float bottom = top - static_cast<float>((*lines)[i].height);
        if (y > top)
        {
            const float leading = top - lastBottom;
            return y > top - 0.5f * leading ? i - 1 : i;
        }
        if (y > bottom)
            return i;
        lastBottom = bottom;
    }
    return generator->get_lineCount();
}

int32_t InputField::GetCharacterIndexFromPosition(Vector2 pos)
{
    Ref<TextGenerator> generator = m_TextComponent->get_cachedTextGenerator();
    if (generator->get_lineCount() == 0)
        return 0;
    const int32_t line = GetCharacterLineFromPosition(pos, generator);
    if (line < 0)
        return 0;
    if (line >= generator->get_lineCount())
        return generator->get_characterCountVisible();
    const int32_t startChar = (*generator->get_lines())[line].startCharIdx;
    const int32_t endChar = GetLineEndPosition(generator, line);
    const float ppu = m_TextComponent->get_pixelsPerUnit();
    Ref<System::Collections::Generic::List<UICharInfo>> chars = generator->get_characters();
    for (int32_t i = startChar; i < endChar && i < generator->get_characterCountVisible(); ++i)
    {
        const UICharInfo info = (*chars)[i];
        const float cx = info.cursorPos.x / ppu;
        const float distToCharStart = pos.x - cx;
        const float distToCharEnd = cx + info.charWidth / ppu - pos.x;
        // The point belongs before this character if it is nearer to its left edge than its right.
        // For a character at 10 with width 8, x of 13 returns it, while x of 15 moves on to the
        // next. A point left of the line returns its first character.
        if (distToCharStart < distToCharEnd)
            return i;
    }
    // The point is beyond the middle of the last character tested, so the caret goes to the line's
    // end.
    return endChar;
}

Vector2 InputField::ScreenToLocal(Vector2 screen)
{
    Ref<Canvas> canvas = m_TextComponent->get_canvas();
    if (!IsAlive(canvas))
        return screen;
    Ref<Transform> transform = m_TextComponent->get_transform();
    // In overlay mode screen coordinates serve directly as world coordinates, so no camera is
    // needed.
    if (canvas->get_renderMode() == RenderMode::ScreenSpaceOverlay)
    {
        const Vector3 local = transform->InverseTransformPoint(Vector3{screen.x, screen.y, 0.0f});
        return Vector2{local.x, local.y};
    }
    Ref<Camera> camera = canvas->get_worldCamera();
    if (!IsAlive(camera))
        return Vector2{0.0f, 0.0f};
    const Ray ray = camera->ScreenPointToRay(Vector3{screen.x, screen.y, 0.0f});
    const Vector3 normal = transform->get_forward();
    const Vector3 origin = transform->get_position();
    const float denominator = Vector3::Dot(ray.get_direction(), normal);
    // The ray runs almost parallel to the text's plane, and the division below would blow up.
    if (std::fabs(denominator) < 1e-6f)
        return Vector2{0.0f, 0.0f};
    // Distance along the ray to the plane through the text's origin. With the plane 10 units ahead
    // and the ray along its normal, this is 10 / 1 = 10.
    const float distance = Vector3::Dot(origin - ray.get_origin(), normal) / denominator;
    const Vector3 local = transform->InverseTransformPoint(ray.GetPoint(distance));
    return Vector2{local.x, local.y};
}
} // namespace QuarnEngine::UI
