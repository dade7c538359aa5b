// The input field's caret object and mesh, blinking, pointer presses and drags, and scrolling.
#include "Packages/Veldtype/controls/VLD_InputField.h"

#include "Packages/Veldtype/controls/VLD_InputFieldStrings.h"
#include "Packages/Veldtype/controls/VLD_InputSupport.h"
#include "Packages/Veldtype/core/VLD_TextHitTests.h"
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/Core/PollingYieldInstruction.h"
#include "ScriptAPI/Core/Screen.h"
#include "ScriptAPI/Core/Texture2D.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"
#include "ScriptAPI/UI/LayoutElement.h"
#include "ScriptAPI/UIModule/Canvas.h"
#include "ScriptAPI/UIModule/RectTransformUtility.h"

#include <algorithm>
#include <cmath>

namespace Veldtype
{
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using ScriptRuntime::Ref;

namespace
{
constexpr int32_t kCaretHideFlags = 52;
constexpr int32_t kKeyRightShift = 303;
constexpr int32_t kKeyLeftShift = 304;
// Room missing at the top counts only below this value, so an overflow of 0.00005 from float
// rounding moves nothing, while 0.001 does.
constexpr float kTopTolerance = -0.0001f;
constexpr float kLeftEdgeTolerance = 0.0001f;
} // namespace

// ---- The caret object ----

void VLD_InputField::SetCaretMaterial()
{
    // The white texture leaves vertex colours as they are, so caret and selection appear in the
    // colours that the quad builders write.
    if (m_caretRenderer)
        m_caretRenderer->SetMaterial(QuarnEngine::Canvas::GetDefaultCanvasMaterial(),
                                     QuarnEngine::Texture2D::get_whiteTexture());
}

// Needs m_textComponent to be set, since its parent is read without a check. The new object
// becomes a sibling of the text, and both the rect and the renderer are kept in fields for the
// later mesh updates.
void VLD_InputField::CreateCaretObject()
{
    Ref<QuarnEngine::GameObject> caret = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::Concat(
        get_gameObject()->get_name().Get(), System::String::FromUtf8(VLD_InputFieldStrings::kCaretObjectSuffix).Get()));
    caret->AddComponent<QuarnEngine::RectTransform>();
    Ref<VLD_SelectionCaret> graphic = caret->AddComponent<VLD_SelectionCaret>();
    // The caret's rect covers the text, so as a raycast target it could take presses meant for the
    // field.
    graphic->set_raycastTarget(false);
    graphic->set_color(QuarnEngine::Color{0.0f, 0.0f, 0.0f, 0.0f});
    caret->set_hideFlags(static_cast<QuarnEngine::HideFlags>(kCaretHideFlags));
    // Sharing the text's parent is what makes the local values copied by SyncCaretRectWithText
    // mean the same for both rects.
    caret->get_transform()->SetParent(m_textComponent->get_transform()->get_parent(), true);
    // Siblings draw in order, so being first puts the selection quads behind the text instead of
    // over it.
    caret->get_transform()->SetAsFirstSibling();
    caret->set_layer(get_gameObject()->get_layer());
    m_caretRectTransform = ScriptRuntime::Cast<QuarnEngine::RectTransform>(caret->get_transform());
    m_caretRenderer = caret->GetComponent<QuarnEngine::CanvasRenderer>();
    if (!m_caretRenderer)
        m_caretRenderer = caret->AddComponent<QuarnEngine::CanvasRenderer>();
    SetCaretMaterial();
    // Keeps a layout group on the shared parent from placing the caret itself, which would pull it
    // off the text.
    caret->AddComponent<QuarnEngine::UI::LayoutElement>()->set_ignoreLayout(true);
    SyncCaretRectWithText();
}

// The caret mesh is built from character positions in the text's local space. It lines up with the
// glyphs only while both rects match, so code that moves the text must call this afterwards.
void VLD_InputField::SyncCaretRectWithText()
{
    if (!m_textComponent || !m_caretRectTransform)
        return;
    Ref<QuarnEngine::RectTransform> text = m_textComponent->get_rectTransform();
    Ref<QuarnEngine::RectTransform> caret = m_caretRectTransform;
    // Comparing first avoids writing to the transform, and so marking it changed, when nothing
    // moved.
    if (caret->get_localPosition() != text->get_localPosition() ||
        caret->get_localRotation() != text->get_localRotation() || caret->get_localScale() != text->get_localScale() ||
        caret->get_anchorMin() != text->get_anchorMin() || caret->get_anchorMax() != text->get_anchorMax() ||
        caret->get_anchoredPosition() != text->get_anchoredPosition() ||
        caret->get_sizeDelta() != text->get_sizeDelta() || caret->get_pivot() != text->get_pivot())
    {
        caret->set_localPosition(text->get_localPosition());
        caret->set_localRotation(text->get_localRotation());
        caret->set_localScale(text->get_localScale());
        caret->set_anchorMin(text->get_anchorMin());
        caret->set_anchorMax(text->get_anchorMax());
        caret->set_anchoredPosition(text->get_anchoredPosition());
        caret->set_sizeDelta(text->get_sizeDelta());
        caret->set_pivot(text->get_pivot());
    }
}

// ---- The caret mesh ----

void VLD_InputField::Rebuild(QuarnEngine::UI::CanvasUpdate update)
{
    // Waits for the late stage, after layout has run, so the mesh uses settled text positions.
    if (update == QuarnEngine::UI::CanvasUpdate::LatePreRender)
        UpdateCaretGeometry();
}

void VLD_InputField::UpdateCaretGeometry()
{
    if (!get_hideMobileInput() || !m_caretRenderer)
        return;
    FillCaretMesh(get_mesh());
    m_caretRenderer->SetMesh(get_mesh());
}

// Builds into a temporary helper and copies it to the mesh at the end. An empty helper is a valid
// result: it clears the mesh, which is how the caret disappears while blinking off or when the
// text has no characters.
void VLD_InputField::FillCaretMesh(const Ref<QuarnEngine::Mesh>& mesh)
{
    Ref<QuarnEngine::UI::VertexHelper> vbo = ScriptRuntime::New<QuarnEngine::UI::VertexHelper>();
    // Released on every path, the error of a misused record included.
    struct Release
    {
        Ref<QuarnEngine::UI::VertexHelper>& helper;
        ~Release() { helper->Dispose(); }
    } release{vbo};
    if (!m_allowInput && m_resetOnDeactivation)
    {
        // Filling from the still empty helper erases the caret or selection left by the previous
        // build.
        vbo->FillMesh(mesh);
        return;
    }
    // The quad builders derive caret positions from string positions. When the caret positions are
    // the newer ones, they must be converted first, or the builders would overwrite them with
    // values from the old string positions.
    if (m_isStringPositionDirty)
    {
        m_stringAnchor = GetStringIndexFromCaretPosition(m_caretAnchor);
        m_stringFocus = GetStringIndexFromCaretPosition(m_caretFocus);
        m_isStringPositionDirty = false;
    }
    // The geometry reads the records at the caret: without any there is nothing to draw.
    if (CharacterCount() > 0)
    {
        if (!HasSelection())
        {
            BuildCaretQuad(vbo);
            RaiseEndTextSelection();
        }
        else
        {
            BuildSelectionQuads(vbo);
            RaiseTextSelection();
        }
    }
    vbo->FillMesh(mesh);
}

// Draws one quad at the insertion point and scrolls the text if that point has moved out of view.
// The caller must make sure there is at least one character, because the last record is read at
// count - 1.
void VLD_InputField::BuildCaretQuad(const Ref<QuarnEngine::UI::VertexHelper>& vbo)
{
    // In the off phase the helper stays empty, so no scrolling happens and m_lastCaretPosition
    // keeps its value.
    if (!m_caretVisible)
        return;
    // The four vertices are allocated once and reused, as later builds change only position and
    // colour.
    if (!m_caretVertices)
    {
        m_caretVertices = System::Array<QuarnEngine::UIVertex>::New(4);
        for (int32_t i = 0; i < 4; ++i)
        {
            (*m_caretVertices)[i] = QuarnEngine::UIVertex::get_simpleVert();
            (*m_caretVertices)[i].uv0 = Vector2{0.0f, 0.0f};
        }
    }
    // Converted again on each build and clamped, so a caret left beyond shortened text comes back
    // into range.
    m_caretAnchor = ClampCaret(GetCaretPositionFromStringIndex(StringAnchorInternal()));
    const int32_t count = CharacterCount();
    const int32_t c = CaretAnchorInternal();
    const std::vector<VLD_CharacterInfo>& characters = Info()->characterInfo;
    // A caret before a character sits at that character's origin; one past the end sits at the
    // last character's advance. With 5 characters, caret 3 uses the origin of record 3, and caret
    // 5 uses xAdvance of record 4.
    const bool inside = c == 0 || c < count;
    const VLD_CharacterInfo& taken = characters[static_cast<size_t>(inside ? std::clamp(c, 0, count - 1) : count - 1)];
    const float x = inside ? taken.origin : taken.xAdvance;
    const float y = taken.descender;
    const float height = taken.ascender - taken.descender;
    const Vector2 point{x, y};
    // An active field scrolls when the caret has moved or an adjustment is forced; an inactive one
    // scrolls only when forced. A blink redraw at the same point therefore doesn't undo a scroll.
    if (m_allowInput ? (point != m_lastCaretPosition || m_forceViewportAdjustment) : m_forceViewportAdjustment)
        KeepCaretInViewport(point, height, taken.isVisible);
    m_lastCaretPosition = point;

    const float width = static_cast<float>(m_caretWidth);
    const QuarnEngine::Color32 color = QuarnEngine::Color32::op_Implicit(get_caretColor());
    // The corners are in the text's local space, so they stay valid even if the call above has
    // just moved the text. The quad grows to the right of x by the caret width.
    const Vector3 corners[4] = {
        {x, y, 0.0f}, {x, y + height, 0.0f}, {x + width, y + height, 0.0f}, {x + width, y, 0.0f}};
    for (int32_t i = 0; i < 4; ++i)
    {
        (*m_caretVertices)[i].position = corners[i];
        (*m_caretVertices)[i].color = color;
    }
    vbo->AddUIVertexQuad(m_caretVertices);
    QuarnEngine::Input::set_compositionCursorPos(Vector2{x, static_cast<float>(QuarnEngine::Screen::get_height()) - y});
}

// Emits one rectangle for each line the selection touches, and scrolls to keep the focus end, the
// one that moves, in view. Like the caret quad, it needs at least one character.
void VLD_InputField::BuildSelectionQuads(const Ref<QuarnEngine::UI::VertexHelper>& vbo)
{
    m_caretAnchor = ClampCaret(GetCaretPositionFromStringIndex(StringAnchorInternal()));
    m_caretFocus = ClampCaret(GetCaretPositionFromStringIndex(StringFocusInternal()));
    const VLD_TextInfo& info = *Info();
    const std::vector<VLD_CharacterInfo>& characters = info.characterInfo;
    const int32_t count = CharacterCount();
    const int32_t lines = std::min(info.lineCount, static_cast<int32_t>(info.lineInfo.size()));

    const int32_t f = CaretFocusInternal();
    // For a focus at or past the end, the record before it is taken and its trailing edge used:
    // with 5 characters, focus 5 reads record 4 and its xAdvance.
    const VLD_CharacterInfo& focus = characters[static_cast<size_t>(std::clamp(f < count ? f : f - 1, 0, count - 1))];
    const Vector2 point{f < count ? focus.origin : focus.xAdvance, focus.descender};
    KeepCaretInViewport(point, focus.ascender - focus.descender, true);

    int32_t start = std::max(0, CaretAnchorInternal());
    int32_t end = std::max(0, CaretFocusInternal());
    // A selection made backwards has its focus before its anchor; the loop below needs ascending
    // order.
    if (start > end)
        std::swap(start, end);
    // Turns the exclusive end into the last selected index: positions 2 and 5 cover characters 2,
    // 3 and 4.
    end -= 1;
    if (lines == 0 || start >= count)
    {
        m_isScrollbarUpdateRequired = true;
        return;
    }
    int32_t line = std::clamp(characters[static_cast<size_t>(start)].lineNumber, 0, lines - 1);
    int32_t lineEnd = info.lineInfo[static_cast<size_t>(line)].lastCharacterIndex;

    QuarnEngine::UIVertex vertex = QuarnEngine::UIVertex::get_simpleVert();
    vertex.uv0 = Vector2{0.0f, 0.0f};
    vertex.color = QuarnEngine::Color32::op_Implicit(m_selectionColor);
    for (int32_t i = start; i <= end && i < count; ++i)
    {
        if (i != lineEnd && i != end)
            continue;
        // For a carriage return followed by a line feed, the right edge comes from the carriage
        // return, so the pair counts as one line break.
        int32_t right = i;
        if (i > 0 && characters[static_cast<size_t>(i)].character == u'\n' &&
            characters[static_cast<size_t>(i - 1)].character == u'\r')
            right = i - 1;
        // The line counter can step past the last line, so it is limited before the lookup.
        const VLD_LineInfo& lineInfo = info.lineInfo[static_cast<size_t>(std::min(line, lines - 1))];
        const float left = characters[static_cast<size_t>(start)].origin;
        const float rightX = characters[static_cast<size_t>(right)].xAdvance;
        const float bottom = lineInfo.descender;
        const float top = lineInfo.ascender;
        // Indices start after the vertices already in the helper, so each line's two triangles
        // refer to their own four corners.
        const int32_t v = vbo->get_currentVertCount();
        const Vector2 corners[4] = {{left, bottom}, {rightX, bottom}, {rightX, top}, {left, top}};
        for (const Vector2& corner : corners)
        {
            vertex.position = Vector3{corner.x, corner.y, 0.0f};
            vbo->AddVert(vertex);
        }
        vbo->AddTriangle(v, v + 1, v + 2);
        vbo->AddTriangle(v + 2, v + 3, v);
        start = i + 1;
        ++line;
        if (line < lines)
            lineEnd = info.lineInfo[static_cast<size_t>(line)].lastCharacterIndex;
    }
    m_isScrollbarUpdateRequired = true;
}

// Text and caret have to shift together, so scrolling for the caret goes through here instead of
// setting the text's position alone.
void VLD_InputField::MoveText(Vector2 by)
{
    Ref<QuarnEngine::RectTransform> text = m_textComponent->get_rectTransform();
    const Vector2 at = text->get_anchoredPosition();
    text->set_anchoredPosition(Vector2{at.x + by.x, at.y + by.y});
    SyncCaretRectWithText();
}

// Shifts the text by just enough to bring the caret into the viewport. The point is the caret's
// bottom left corner in text space, and height reaches up from there. Horizontal checks come
// first, then vertical ones for fields that aren't single-line, then the refill after a backspace.
void VLD_InputField::KeepCaretInViewport(Vector2 point, float height, bool visible)
{
    // A field without a viewport is never scrolled.
    if (!m_textViewport || !m_textComponent)
    {
        m_forceViewportAdjustment = false;
        return;
    }
    const QuarnEngine::Rect viewport = m_textViewport->get_rect();
    const float vMin = viewport.get_xMin();
    const float vMax = viewport.get_xMax();
    const QuarnEngine::Vector4 margin = m_textComponent->get_margin();
    Ref<QuarnEngine::RectTransform> text = m_textComponent->get_rectTransform();
    // Read afresh at each use, because every MoveText changes it; a stored copy would make later
    // checks repeat a correction already made.
    const auto anchored = [&] { return text->get_anchoredPosition(); };

    // Room left on the right of the caret. With vMax 100, the caret at 130, no offset or margin
    // and width 1, r is -31 and the text moves left by 31. A multi-line field skips this for an
    // invisible character.
    const float r = vMax - (point.x + anchored().x + margin.z + static_cast<float>(m_caretWidth));
    if (r < 0.0f && (!get_multiLine() || visible))
        MoveText(Vector2{r, 0.0f});
    // Checked after the right edge, so when both can't be satisfied the left edge wins.
    const float l = (point.x + anchored().x - margin.x) - vMin;
    if (l < 0.0f)
        MoveText(Vector2{-l, 0.0f});
    if (m_lineType != VLD_InputLineType::SingleLine)
    {
        const float t = viewport.get_yMax() - (point.y + anchored().y + height);
        if (t < kTopTolerance)
        {
            MoveText(Vector2{0.0f, t});
            m_isScrollbarUpdateRequired = true;
        }
        // Runs after the top check, so a caret taller than the viewport ends with its bottom edge
        // in view.
        const float b = (point.y + anchored().y) - viewport.get_yMin();
        if (b < 0.0f)
        {
            MoveText(Vector2{0.0f, -b});
            m_isScrollbarUpdateRequired = true;
        }
    }
    // Deleting can leave the start of the text hidden on the left although there is room to show
    // it. This step pulls the text back to the right, once per backspace.
    if (m_isLastKeyBackspace)
    {
        const std::vector<VLD_CharacterInfo>& characters = Info()->characterInfo;
        const int32_t count = CharacterCount();
        const float ax = anchored().x;
        const float first = ax + characters[0].origin - margin.x;
        const float last = ax + characters[static_cast<size_t>(count - 1)].origin + margin.z;
        // With the caret at the left edge, the text moves by the hidden amount but at most half
        // the viewport: at width 200, 40 hidden moves 40, and 300 hidden moves 100. Otherwise it
        // moves only when there is free space on the right, by the smaller of that space and the
        // hidden part.
        if (point.x + ax <= vMin + kLeftEdgeTolerance)
        {
            if (first < vMin)
                MoveText(Vector2{std::min((vMax - vMin) * 0.5f, vMin - first), 0.0f});
        }
        else if (last < vMax && first < vMin)
            MoveText(Vector2{std::min(vMax - last, vMin - first), 0.0f});
        m_isLastKeyBackspace = false;
    }
    m_forceViewportAdjustment = false;
}

// ---- Blinking ----

void VLD_InputField::ShowCaret()
{
    if (!m_allowInput)
        return;
    m_caretVisible = true;
    // The blink phase is measured from this moment, so the caret starts a full visible half-period
    // after each call.
    m_blinkStartTime = QuarnEngine::Time::get_unscaledTime();
    StartCaretBlink();
}

void VLD_InputField::StartCaretBlink()
{
    if (!m_allowInput)
        return;
    // A rate of zero or less means a steady caret with no routine. The null check keeps a second
    // routine from running beside the first.
    if (m_caretBlinkRate > 0.0f)
    {
        if (!m_blinkRoutine)
            m_blinkRoutine = StartCoroutine(CaretBlinkRoutine());
    }
    else
        m_caretVisible = true;
}

Ref<System::Collections::IEnumerator> VLD_InputField::CaretBlinkRoutine()
{
    m_caretVisible = true;
    co_yield Ref<System::Object>();
    while (m_caretBlinkRate > 0.0f)
    {
        // The rate is read on every pass, so a change takes effect while running. At rate 2 the
        // period is 0.5 seconds, and the caret is on for the first 0.25 of it.
        const float period = 1.0f / m_caretBlinkRate;
        const bool on = std::fmod(QuarnEngine::Time::get_unscaledTime() - m_blinkStartTime, period) < period * 0.5f;
        if (on != m_caretVisible)
        {
            m_caretVisible = on;
            // A selection is drawn without a caret, so a rebuild would change nothing; the flag is
            // still kept current for when the selection collapses.
            if (!HasSelection())
                MarkCaretGeometryDirty();
        }
        co_yield Ref<System::Object>();
    }
    // Clearing the handle lets StartCaretBlink start a new routine if the rate is raised again.
    m_blinkRoutine.Reset();
}

// ---- Pointer presses and drags ----

bool VLD_InputField::CanDrag(const Ref<PointerEventData>& eventData)
{
    return IsActive() && IsInteractable() && eventData &&
           eventData->get_button() == PointerEventData::InputButton::Left && m_textComponent && !m_softKeyboard;
}

// Turns a screen point into a string index. When nothing is hit it returns 0 with found false, so
// callers must test found before using the result.
int32_t VLD_InputField::HitTestString(const Ref<PointerEventData>& eventData, Vector2 point, bool& found)
{
    VLD_CaretSide side = VLD_CaretSide::None;
    const int32_t index = VLD_TextUtilities::GetCaretIndexAndSideAtPoint(
        m_textComponent, Vector3{point.x, point.y, 0.0f}, eventData->get_pressEventCamera(), side);
    found = side != VLD_CaretSide::None;
    if (!found)
        return 0;
    const int32_t target = GetStringIndexFromCaretPosition(index);
    // A hit on the right half of a character means the position after it: string index 4 becomes
    // 5.
    return side == VLD_CaretSide::Right ? target + 1 : target;
}

void VLD_InputField::OnPointerDown(Ref<PointerEventData> eventData)
{
    if (!CanDrag(eventData))
        return;
    if (Ref<QuarnEngine::UI::EventSystem> system = QuarnEngine::UI::EventSystem::get_current(); system)
        system->SetSelectedGameObject(get_gameObject(), eventData);
    // Taken before the base handler runs, so the press that brings focus can be told from later
    // ones below.
    const bool wasFocused = m_allowInput;
    Selectable::OnPointerDown(eventData);
    // Without in-place editing or an active soft keyboard, the press only selects the field and
    // places no caret.
    if (!IsInPlaceEditing() && (!m_softKeyboard || !m_softKeyboard->get_active()))
    {
        OnSelect(eventData);
        return;
    }
    const bool shift = QuarnEngine::Input::GetKeyInt(static_cast<QuarnEngine::KeyCode>(kKeyLeftShift)) ||
                       QuarnEngine::Input::GetKeyInt(static_cast<QuarnEngine::KeyCode>(kKeyRightShift));
    const float now = QuarnEngine::Time::get_unscaledTime();
    // With a delay of 0.5, a press at 10.3 after one at 10.0 is a double press. The time is
    // renewed on every press that gets here, so a quick third one counts as double too.
    const bool isDouble = now < m_clickStartTime + m_doubleClickDelay;
    m_clickStartTime = now;
    // The focusing press stops here, so it doesn't replace a select-all with a caret at the
    // pointer.
    if (!wasFocused && m_selectAllOnFocus)
    {
        UpdateLabel();
        eventData->Use();
        return;
    }
    bool found = false;
    const int32_t target = HitTestString(eventData, eventData->get_pressPosition(), found);
    if (found)
    {
        // With shift held only the focus moves, so the selection stretches from the existing
        // anchor.
        if (shift)
            SetStringFocusInternal(target);
        else
            SetBothStrings(target);
    }
    const Vector2 press = eventData->get_pressPosition();
    const int32_t word = isDouble ? VLD_TextUtilities::FindWordAtPoint(m_textComponent, Vector3{press.x, press.y, 0.0f},
                                                                       eventData->get_pressEventCamera())
                                  : -1;
    if (isDouble && word != -1 && word < static_cast<int32_t>(Info()->wordInfo.size()))
    {
        const VLD_WordInfo& info = Info()->wordInfo[static_cast<size_t>(word)];
        SetCaretAnchorInternal(info.firstCharacterIndex);
        // The word's last index is inclusive while the focus is a position after it: a word at 4
        // to 8 gives anchor 4 and focus 9, limited to the character count.
        m_caretFocus = std::max(0, std::min(info.lastCharacterIndex + 1, CharacterCount()));
        SetStringAnchorInternal(GetStringIndexFromCaretPosition(m_caretAnchor));
        SetStringFocusInternal(GetStringIndexFromCaretPosition(m_caretFocus));
        UpdateLabel();
        eventData->Use();
        return;
    }
    // A double press away from any word asks for a one-character selection: string positions 6 and
    // 6 become 6 and 7, and the caret focus is then read back from the string focus.
    if (isDouble)
    {
        SetCaretAnchorInternal(GetCaretPositionFromStringIndex(StringAnchorInternal()));
        SetStringFocusInternal(StringFocusInternal() + 1);
        SetCaretFocusInternal(CaretAnchorInternal() + 1);
        SetCaretFocusInternal(GetCaretPositionFromStringIndex(StringFocusInternal()));
    }
    else
        SetBothCarets(GetCaretPositionFromStringIndex(StringAnchorInternal()));
    UpdateLabel();
    eventData->Use();
}

void VLD_InputField::OnBeginDrag(Ref<PointerEventData> eventData)
{
    if (CanDrag(eventData))
        m_updateDrag = true;
}

void VLD_InputField::OnEndDrag(Ref<PointerEventData> eventData)
{
    if (CanDrag(eventData))
        m_updateDrag = false;
}

void VLD_InputField::OnDrag(Ref<PointerEventData> eventData)
{
    if (!CanDrag(eventData))
        return;
    bool found = false;
    const int32_t target = HitTestString(eventData, eventData->get_position(), found);
    // Off the text the focus keeps its last value; the anchor stays where the press put it.
    if (found)
        SetStringFocusInternal(target);
    SetCaretFocusInternal(GetCaretPositionFromStringIndex(StringFocusInternal()));
    MarkCaretGeometryDirty();
    m_dragPositionOutOfBounds =
        m_textViewport && !QuarnEngine::RectTransformUtility::RectangleContainsScreenPoint(
                              m_textViewport, eventData->get_position(), eventData->get_pressEventCamera());
    // One routine at a time serves the whole drag. It reads the pointer position again from the
    // event object given to it here.
    if (m_dragPositionOutOfBounds && !m_dragRoutine)
        m_dragRoutine = StartCoroutine(DragOutsideRectRoutine(eventData));
    eventData->Use();
}

// Extends the selection step by step while the pointer is held outside the viewport, even if it
// doesn't move. It stops at the next check after the drag ends or the pointer returns inside.
Ref<System::Collections::IEnumerator> VLD_InputField::DragOutsideRectRoutine(Ref<PointerEventData> eventData)
{
    Ref<QuarnEngine::WaitForRealtimeSeconds> wait;
    while (m_updateDrag && m_dragPositionOutOfBounds && m_textViewport)
    {
        Vector2 local{0.0f, 0.0f};
        if (!QuarnEngine::RectTransformUtility::ScreenPointToLocalPointInRectangle(
                m_textViewport, eventData->get_position(), eventData->get_pressEventCamera(), local))
            local = Vector2{0.0f, 0.0f};
        const QuarnEngine::Rect rect = m_textViewport->get_rect();
        // A multi-line field reacts only to a pointer above or below, a single-line field only to
        // one at its left or right.
        if (get_multiLine())
        {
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
        const float delay = get_multiLine() ? kMultiLineDragDelay : kSingleLineDragDelay;
        if (!wait)
            wait = ScriptRuntime::New<QuarnEngine::WaitForRealtimeSeconds>(delay);
        else
            wait->set_duration(delay);
        co_yield wait;
    }
    // Lets OnDrag start a new routine the next time the pointer leaves the viewport.
    m_dragRoutine.Reset();
}

// ---- Scrolling ----

void VLD_InputField::OnScroll(Ref<PointerEventData> eventData)
{
    if (!m_textComponent || !m_textViewport || !eventData)
        return;
    const VLD_TextInfo* info = Info();
    // Text shorter than the viewport has nothing to scroll, and the line count must be positive
    // because it divides the step below.
    if (m_textComponent->get_preferredHeight() < m_textViewport->get_rect().m_Height || info == nullptr ||
        info->lineCount <= 0)
        return;
    // One wheel unit covers one line's share of the range: with 10 lines and sensitivity 1, a
    // delta of 1 lowers the position by 0.1, towards the top.
    const float step = eventData->get_scrollDelta().y * (-1.0f / static_cast<float>(info->lineCount));
    m_scrollPosition = std::clamp(m_scrollPosition + m_scrollSensitivity * step, 0.0f, 1.0f);
    ScrollTextToPosition(m_scrollPosition);
    // With input off, BuildCaretQuad scrolls only when forced, so a plain caret doesn't pull the
    // text back from where the wheel left it.
    m_allowInput = false;
    if (m_verticalScrollbar)
    {
        // Raised before the value is set, so OnScrollbarValueChanged ignores the change made here
        // instead of scrolling again.
        m_isUpdatingScrollbarValues = true;
        m_verticalScrollbar->set_value(m_scrollPosition);
    }
}

// Maps 0 to the top and 1 to the bottom of the overflow. With text 500 high in a viewport of 200,
// position 0.5 sets y to 150; x is kept.
void VLD_InputField::ScrollTextToPosition(float position)
{
    // A field without a viewport is never scrolled.
    if (!m_textComponent || !m_textViewport)
        return;
    const VLD_TextInfo* info = Info();
    if (info == nullptr || info->lineInfo.empty() || info->lineCount == 0 ||
        info->lineCount > static_cast<int32_t>(info->lineInfo.size()))
        return;
    Ref<QuarnEngine::RectTransform> text = m_textComponent->get_rectTransform();
    const float range = m_textComponent->get_preferredHeight() - m_textViewport->get_rect().m_Height;
    text->set_anchoredPosition(Vector2{text->get_anchoredPosition().x, range * position});
    SyncCaretRectWithText();
}

void VLD_InputField::UpdateScrollbar()
{
    if (!m_verticalScrollbar || !m_textComponent || !m_textViewport)
        return;
    const float preferred = m_textComponent->get_preferredHeight();
    const float viewport = m_textViewport->get_rect().m_Height;
    m_isUpdatingScrollbarValues = true;
    m_verticalScrollbar->set_size(preferred > 0.0f ? viewport / preferred : 1.0f);
    const float range = preferred - viewport;
    const float value = range != 0.0f ? m_textComponent->get_rectTransform()->get_anchoredPosition().y / range : 0.0f;
    m_verticalScrollbar->set_value(value);
    m_scrollPosition = value;
}

void VLD_InputField::OnScrollbarValueChanged(float value)
{
    // Consumes the flag, so one change made by this class is skipped and the next one from the
    // user is handled.
    if (m_isUpdatingScrollbarValues)
    {
        m_isUpdatingScrollbarValues = false;
        return;
    }
    if (value < 0.0f || value > 1.0f)
        return;
    ScrollTextToPosition(value);
    m_scrollPosition = value;
}
} // namespace Veldtype
