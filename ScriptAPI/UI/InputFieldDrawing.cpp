// The input field's drawing: the label's text and its visible window over the string, and the caret
// and the selection highlight with their material, blink and geometry.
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
// The leading space parts it from the field's object name, so a field called "Name" gets "Name
// Input Caret".
constexpr const char* kCaretSuffix = " Input Caret";
constexpr int32_t kHideFlagsCaret = 52;

using namespace InputFieldDetail;
} // namespace

// ---- The label and its visible window ----

void InputField::UpdateLabel()
{
    // The flag stops re-entry from the text's callbacks. Any path added below must still reach the
    // line that clears it, or the label would never update again.
    if (!IsAlive(m_TextComponent) || !IsAlive(m_TextComponent->get_font()) || m_PreventFontCallback)
        return;
    m_PreventFontCallback = true;
    std::u16string full(ViewOf(m_Text));
    const Ref<System::String> composition = CompositionString();
    if (!composition.IsNull() && composition->GetLength() > 0)
    {
        // Inserting past the end of a string throws, so a stale caret is clamped first. With
        // "abcd", caret 2 and composition "xy" the copy becomes "abxycd", and FocusIndex is 4,
        // behind the "xy".
        const size_t at = static_cast<size_t>(std::clamp(m_CaretPosition, 0, TextLength()));
        full.insert(at, composition->View());
    }
    // The mask is built from the merged text and replaces it before layout, so the window is
    // measured with the mask character's width rather than that of the hidden letters.
    std::u16string shown = m_InputType == InputType::Password ? std::u16string(full.size(), m_AsteriskChar) : full;
    const bool empty = full.empty();
    if (IsAlive(m_Placeholder))
        m_Placeholder->set_enabled(empty);
    // Without focus the fit below starts from the first character again instead of from where
    // editing had scrolled.
    if (!m_AllowInput)
    {
        m_DrawStart = 0;
        m_DrawEnd = TextLength();
    }
    if (!empty)
    {
        TextGenerationSettings settings =
            m_TextComponent->GetGenerationSettings(m_TextComponent->get_rectTransform()->get_rect().get_size());
        // Layout must go on past the label's box: scrolling needs the widths and lines of
        // characters that don't fit in it at present.
        settings.generateOutOfBounds = true;
        get_cachedInputTextGenerator()->PopulateWithErrors(Make(shown), settings, get_gameObject());
        SetDrawRangeToContainCaretPosition(FocusIndex());
        // The window can be left over from a longer string, as the fit returns early when there
        // are no lines, and substr throws on a start beyond the end. A window of 4 to 9 on six
        // characters becomes 4 to 6 and shows two.
        const size_t start = static_cast<size_t>(std::clamp(m_DrawStart, 0, static_cast<int32_t>(shown.size())));
        const size_t end =
            static_cast<size_t>(std::clamp(m_DrawEnd, static_cast<int32_t>(start), static_cast<int32_t>(shown.size())));
        shown = shown.substr(start, end - start);
        // Restarts the blink in its visible half, so the caret stays solid while text is being
        // typed.
        SetCaretVisible();
    }
    m_TextComponent->set_text(Make(shown));
    MarkGeometryAsDirty();
    m_PreventFontCallback = false;
}

// Both ends must lie in the window, its edges included. With a window of 5 to 12, an anchor at 3
// and a focus at 8 give false although part of the selection shows.
bool InputField::IsSelectionVisible()
{
    if (m_DrawStart > AnchorIndex() || m_DrawStart > FocusIndex())
        return false;
    if (m_DrawEnd < AnchorIndex() || m_DrawEnd < FocusIndex())
        return false;
    return true;
}

void InputField::SetDrawRangeToContainCaretPosition(int32_t caretPos)
{
    Ref<TextGenerator> generator = get_cachedInputTextGenerator();
    if (generator->get_lineCount() <= 0)
        return;
    // Comes from the generator, like topY and charWidth, so they compare directly without the
    // division by pixels per unit that the drawing code needs.
    const Vector2 extents = generator->get_rectExtents().get_size();
    if (get_multiLine())
    {
        Ref<System::Collections::Generic::List<UILineInfo>> lines = generator->get_lines();
        const int32_t lineCount = lines->Count();
        const int32_t caretLine = DetermineCharacterLine(caretPos, generator);
        // Y falls down the page. The last line gets its leading back because no line follows: top
        // -40, height 20 and leading 4 give a bottom of -60, or -56 for the last line.
        const auto bottomOf = [&](int32_t line)
        {
            float bottom = (*lines)[line].topY - static_cast<float>((*lines)[line].height);
            if (line == lineCount - 1)
                bottom += (*lines)[line].leading;
            return bottom;
        };
        int32_t start;
        if (caretPos > m_DrawEnd)
        {
            m_DrawEnd = GetLineEndPosition(generator, caretLine);
            const float bottom = bottomOf(caretLine);
            start = caretLine;
            while (start > 0 && (*lines)[start - 1].topY - bottom <= extents.y)
                --start;
        }
        else
        {
            if (caretPos < m_DrawStart)
                m_DrawStart = GetLineStartPosition(generator, caretLine);
            start = DetermineCharacterLine(m_DrawStart, generator);
            int32_t end = start;
            const float top = (*lines)[start].topY;
            float bottom = bottomOf(end);
            while (end < lineCount - 1)
            {
                bottom = bottomOf(end + 1);
                if (top - bottom > extents.y)
                    break;
                ++end;
            }
            m_DrawEnd = GetLineEndPosition(generator, end);
            // Uses spare room above when the text ran out below, as after deleting the last lines.
            // If the loop above broke off instead, bottom belongs to the line that didn't fit, the
            // height is already exceeded, and nothing is added here.
            while (start > 0 && (*lines)[start - 1].topY - bottom <= extents.y)
                --start;
        }
        m_DrawStart = GetLineStartPosition(generator, start);
        return;
    }
    Ref<System::Collections::Generic::List<UICharInfo>> chars = generator->get_characters();
    const int32_t visible = generator->get_characterCountVisible();
    if (m_DrawEnd > visible)
        m_DrawEnd = visible;
    float width = 0.0f;
    // The second test refills the box after a deletion at the end. With characters 10 wide, room
    // for 50 and a window of 2 to 7, a backspace leaves six characters; end and caret are both 6,
    // and fitting backwards moves the start to 1, so five characters show instead of four.
    if (caretPos > m_DrawEnd || (caretPos == m_DrawEnd && m_DrawStart > 0))
    {
        m_DrawEnd = caretPos;
        int32_t i = m_DrawEnd - 1;
        for (; i >= 0; --i)
        {
            if (width + (*chars)[i].charWidth > extents.x)
                break;
            width += (*chars)[i].charWidth;
        }
        m_DrawStart = i + 1;
    }
    else
    {
        // A caret inside the window leaves its start alone; one to the left becomes the new start.
        // The end is reset and measured afresh by the loop below.
        if (caretPos < m_DrawStart)
            m_DrawStart = caretPos;
        m_DrawEnd = m_DrawStart;
    }
    // Width carries over from the branch above: the sum of the characters already fitted
    // backwards, or 0 when filling starts at m_DrawStart.
    while (m_DrawEnd < visible)
    {
        width += (*chars)[m_DrawEnd].charWidth;
        if (width > extents.x)
            break;
        ++m_DrawEnd;
    }
}

// ---- The caret ----

void InputField::SetCaretVisible()
{
    if (!m_AllowInput)
        return;
    m_CaretVisible = true;
    m_BlinkStartTime = Time::get_unscaledTime();
    SetCaretActive();
}

// Starts a blink only if none is running, so repeated calls from label updates don't stack
// coroutines.
void InputField::SetCaretActive()
{
    if (!m_AllowInput)
        return;
    if (m_CaretBlinkRate > 0.0f)
    {
        if (m_BlinkCoroutine.IsNull())
            m_BlinkCoroutine = StartCoroutine(CaretBlink());
    }
    else
        m_CaretVisible = true;
}

Ref<System::Collections::IEnumerator> InputField::CaretBlink()
{
    m_CaretVisible = true;
    co_yield Ref<System::Object>();
    // Losing focus or a rate of 0 ends the loop at its next pass. The rate is read anew each
    // frame, so a change takes effect without a restart.
    while (m_AllowInput && m_CaretBlinkRate > 0.0f)
    {
        const float period = 1.0f / m_CaretBlinkRate;
        const bool visible = std::fmod(Time::get_unscaledTime() - m_BlinkStartTime, period) < period * 0.5f;
        if (m_CaretVisible != visible)
        {
            m_CaretVisible = visible;
            // With a selection the highlight is drawn instead and doesn't depend on the phase, so
            // a rebuild would change nothing.
            if (!HasSelection())
                MarkGeometryAsDirty();
        }
        co_yield Ref<System::Object>();
    }
    m_BlinkCoroutine.Reset();
}

// Takes the label's modified material so that masking affects caret and text alike, and a white
// texture so that the vertex colour shows unchanged.
void InputField::UpdateCaretMaterial()
{
    if (!IsAlive(m_TextComponent) || !IsAlive(m_CachedInputRenderer))
        return;
    m_CachedInputRenderer->SetMaterial(m_TextComponent->GetModifiedMaterial(m_TextComponent->get_defaultMaterial()),
                                       Texture2D::get_whiteTexture());
}

// Caret vertices are computed in the label's local space, so the caret object must match its
// placement in full. Comparing first avoids writing to the transform when nothing has moved.
void InputField::AssignPositioningIfNeeded()
{
    if (!IsAlive(m_TextComponent) || !IsAlive(caretRectTrans))
        return;
    Ref<RectTransform> text = m_TextComponent->get_rectTransform();
    if (caretRectTrans->get_localPosition() != text->get_localPosition() ||
        caretRectTrans->get_localRotation() != text->get_localRotation() ||
        caretRectTrans->get_localScale() != text->get_localScale() ||
        caretRectTrans->get_anchorMin() != text->get_anchorMin() ||
        caretRectTrans->get_anchorMax() != text->get_anchorMax() ||
        caretRectTrans->get_anchoredPosition() != text->get_anchoredPosition() ||
        caretRectTrans->get_sizeDelta() != text->get_sizeDelta() || caretRectTrans->get_pivot() != text->get_pivot())
    {
        caretRectTrans->set_localPosition(text->get_localPosition());
        caretRectTrans->set_localRotation(text->get_localRotation());
        caretRectTrans->set_localScale(text->get_localScale());
        caretRectTrans->set_anchorMin(text->get_anchorMin());
        caretRectTrans->set_anchorMax(text->get_anchorMax());
        caretRectTrans->set_anchoredPosition(text->get_anchoredPosition());
        caretRectTrans->set_sizeDelta(text->get_sizeDelta());
        caretRectTrans->set_pivot(text->get_pivot());
    }
}

void InputField::UpdateGeometry()
{
    if (!get_shouldHideMobileInput())
        return;
    // Builds the caret object on first need, and again if it has been destroyed.
    if (!IsAlive(m_CachedInputRenderer) && IsAlive(m_TextComponent))
    {
        Ref<GameObject> caret = ScriptRuntime::New<GameObject>(
            System::String::Concat(get_transform()->get_name().Get(), System::String::FromUtf8(kCaretSuffix).Get()));
        // Added first, because the cast to RectTransform further down relies on the object's
        // transform being one.
        caret->AddComponent<RectTransform>();
        caret->AddComponent<CanvasRenderer>();
        caret->set_hideFlags(static_cast<HideFlags>(kHideFlagsCaret));
        caret->get_transform()->SetParent(m_TextComponent->get_transform()->get_parent());
        // Siblings draw in order, so going first puts the highlight behind the label's characters.
        caret->get_transform()->SetAsFirstSibling();
        caret->set_layer(get_gameObject()->get_layer());
        caretRectTrans = ScriptRuntime::Cast<RectTransform>(caret->get_transform());
        m_CachedInputRenderer = caret->GetComponent<CanvasRenderer>();
        UpdateCaretMaterial();
        // Keeps a layout group on the shared parent from treating the caret as an item and moving
        // it.
        caret->AddComponent<LayoutElement>()->set_ignoreLayout(true);
        AssignPositioningIfNeeded();
    }
    if (!IsAlive(m_CachedInputRenderer))
        return;
    // The mesh is set even if nothing gets added; the empty mesh is what erases the caret in its
    // hidden phase or after focus is lost.
    Ref<VertexHelper> helper = ScriptRuntime::New<VertexHelper>();
    OnFillVBO(helper);
    helper->FillMesh(get_mesh());
    helper->Dispose();
    m_CachedInputRenderer->SetMesh(get_mesh());
}

void InputField::OnFillVBO(const Ref<VertexHelper>& vbo)
{
    if (!m_AllowInput)
        return;
    const Vector2 roundingOffset = m_TextComponent->PixelAdjustPoint(Vector2{0.0f, 0.0f});
    if (!HasSelection())
        GenerateCaret(vbo, roundingOffset);
    else
        GenerateHighlight(vbo, roundingOffset);
}

void InputField::GenerateCaret(const Ref<VertexHelper>& vbo, Vector2 roundingOffset)
{
    if (!m_CaretVisible)
        return;
    if (m_CursorVerts.IsNull())
    {
        m_CursorVerts = System::Array<UIVertex>::New(4);
        for (int32_t i = 0; i < 4; ++i)
        {
            (*m_CursorVerts)[i] = UIVertex::get_simpleVert();
            (*m_CursorVerts)[i].uv0 = Vector2{0.0f, 0.0f};
        }
    }
    const float width = static_cast<float>(m_CaretWidth);
    // Turns the full-string position into one in the label's slice: anchor 9 with a window
    // starting at 6 gives 3. There is no selection here, so the anchor and the focus are equal.
    const int32_t p = std::max(0, AnchorIndex() - m_DrawStart);
    Ref<TextGenerator> generator = m_TextComponent->get_cachedTextGenerator();
    if (generator->get_lineCount() == 0)
        return;
    const float ppu = m_TextComponent->get_pixelsPerUnit();
    float x = 0.0f;
    if (p < generator->get_characterCount())
        x = (*generator->get_characters())[p].cursorPos.x;
    x /= ppu;
    // Keeps a caret behind text that runs past the box at the right edge.
    const Rect rect = m_TextComponent->get_rectTransform()->get_rect();
    if (x > rect.get_xMax())
        x = rect.get_xMax();
    const int32_t line = DetermineCharacterLine(p, generator);
    const UILineInfo info = (*generator->get_lines())[line];
    const float top = info.topY / ppu;
    const float height = static_cast<float>(info.height) / ppu;
    const Color32 color = Color32::op_Implicit(get_caretColor());
    const Vector3 corners[4] = {
        {x, top - height, 0.0f}, {x + width, top - height, 0.0f}, {x + width, top, 0.0f}, {x, top, 0.0f}};
    for (int32_t i = 0; i < 4; ++i)
    {
        UIVertex& v = (*m_CursorVerts)[i];
        v.color = color;
        v.position = corners[i];
        if (roundingOffset != Vector2{0.0f, 0.0f})
        {
            v.position.x += roundingOffset.x;
            v.position.y += roundingOffset.y;
        }
    }
    vbo->AddUIVertexQuad(m_CursorVerts);

    float screenHeight = static_cast<float>(Screen::get_height());
    Ref<Canvas> canvas = m_TextComponent->get_canvas();
    if (IsAlive(canvas))
    {
        const int32_t display = canvas->get_targetDisplay();
        Ref<System::Array<Display>> displays = Display::get_displays();
        if (display > 0 && !displays.IsNull() && display < displays->Length())
            screenHeight = static_cast<float>((*displays)[display]->get_renderingHeight());
    }
    if (Ref<BaseInput> input = CurrentInput(); IsAlive(input))
        input->set_compositionCursorPos(Vector2{x, screenHeight - top});
}

void InputField::GenerateHighlight(const Ref<VertexHelper>& vbo, Vector2 roundingOffset)
{
    // A selection end scrolled off to the left is clamped to the first visible character. Anchor 2
    // and focus 9 with a window from 4 give 0 and 5, so characters 0 to 4 are lit; last is
    // inclusive.
    const int32_t a = std::max(0, AnchorIndex() - m_DrawStart);
    const int32_t f = std::max(0, FocusIndex() - m_DrawStart);
    int32_t start = std::min(a, f);
    const int32_t last = std::max(a, f) - 1;
    Ref<TextGenerator> generator = m_TextComponent->get_cachedTextGenerator();
    if (generator->get_lineCount() <= 0)
        return;
    const float ppu = m_TextComponent->get_pixelsPerUnit();
    const Rect rect = m_TextComponent->get_rectTransform()->get_rect();
    Ref<System::Collections::Generic::List<UICharInfo>> chars = generator->get_characters();
    Ref<System::Collections::Generic::List<UILineInfo>> lines = generator->get_lines();
    int32_t line = DetermineCharacterLine(start, generator);
    int32_t lineEnd = GetLineEndPosition(generator, line);
    UIVertex vertex = UIVertex::get_simpleVert();
    vertex.uv0 = Vector2{0.0f, 0.0f};
    vertex.color = Color32::op_Implicit(m_SelectionColor);
    for (int32_t c = start; c <= last && c < generator->get_characterCount(); ++c)
    {
        // One quad covers each line's share and is emitted at the line's end or the selection's.
        // With start 2, last 8 and a line end at 5, the quads span 2 to 5 and 6 to 8.
        if (c != last && c != lineEnd)
            continue;
        const UICharInfo startChar = (*chars)[start];
        const UICharInfo endChar = (*chars)[c];
        const UILineInfo info = (*lines)[std::min(line, lines->Count() - 1)];
        const float sx = startChar.cursorPos.x / ppu;
        const float top = info.topY / ppu;
        float ex = (endChar.cursorPos.x + endChar.charWidth) / ppu;
        const float bottom = top - static_cast<float>(info.height) / ppu;
        // A right edge outside the box is drawn at the box's edge: with a box from -50 to 50, an
        // end at 62 becomes 50.
        if (ex > rect.get_xMax() || ex < rect.get_xMin())
            ex = rect.get_xMax();
        // Offsets the triangles to this line's own vertices. The second quad starts at 4 and uses
        // 4, 5, 6 and 6, 7, 4.
        const int32_t first = vbo->get_currentVertCount();
        const Vector2 corners[4] = {{sx, bottom}, {ex, bottom}, {ex, top}, {sx, top}};
        for (const Vector2& corner : corners)
        {
            vertex.position = Vector3{corner.x + roundingOffset.x, corner.y + roundingOffset.y, 0.0f};
            vbo->AddVert(vertex);
        }
        vbo->AddTriangle(first, first + 1, first + 2);
        vbo->AddTriangle(first + 2, first + 3, first);
        start = c + 1;
        ++line;
        lineEnd = GetLineEndPosition(generator, line);
    }
}
} // namespace QuarnEngine::UI
