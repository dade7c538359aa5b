/*
 * Keeps one GUI state per display and one shared state, and uses a stack of display numbers to
 * pick the state that GetGUIState returns. Work for a display other than 0 therefore has to sit
 * between PushGUIDisplay and PopGUIDisplay. Between EnterOnGUI and LeaveOnGUI, GetControlID hands
 * out ids from the owner's list and, on key-down events, notes the focusable neighbours of the
 * focused control in it. NextKeyboardControl later reads those notes across the lists to move the
 * focus. The event type queries decide what a control sees from the enabled flag, the clip and the
 * hot control.
 */
#include "Modules/IMGUI/GUIState.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Logging/ErrorMacros.h"

#include <cstring>

namespace GUIStateCpp
{
// Slots 0 to 7: the displays' states; slot 8: the shared state.
GUIState* s_States[kGUIDisplayCount] = {};
GUISharedState* s_SharedState = nullptr;
constexpr int32_t kDisplayStackSize = 128;
int32_t s_DisplayStack[kDisplayStackSize] = {};
// -1 is the empty stack; a push raises the index before it writes, so the first display lands in
// slot 0.
int32_t s_DisplayStackTop = -1;
GUIStateCallbacks s_Callbacks;

// The length counts UTF-16 units without a terminator, so one more unit is allocated and zeroed: 5
// units take 12 bytes. The caller owns the copy and releases it with FreeText.
char16_t* CopyText(const char16_t* text, size_t length)
{
    if (text == nullptr)
        return nullptr;
    char16_t* copy = static_cast<char16_t*>(QUARN_MALLOC(kMemInput, (length + 1) * sizeof(char16_t)));
    std::memcpy(copy, text, length * sizeof(char16_t));
    copy[length] = 0;
    return copy;
}

// Nulls the caller's pointer, so the destructor finds nothing left to free for a tooltip that
// LeaveOnGUI already released.
void FreeText(char16_t*& text)
{
    if (text != nullptr)
        QUARN_FREE(kMemInput, text);
    text = nullptr;
}

bool IsMouseType(InputEventType type)
{
    switch (type)
    {
    case InputEventType::MouseDown:
    case InputEventType::MouseUp:
    case InputEventType::MouseMove:
    case InputEventType::MouseDrag:
    case InputEventType::MouseEnterWindow:
    case InputEventType::MouseLeaveWindow:
        return true;
    default:
        return false;
    }
}
} // namespace GUIStateCpp

void ControlIDList::Reset()
{
    state = KeyboardWalkState::Searching;
    // -1 means not met in this pass; 0 is taken, as it stands for no keyboard control.
    first = last = previous = next = -1;
    hasKeyboardControl = false;
    // Rewinding the mark lets a pass that asks for the same hints in the same order get the same
    // ids back.
    mark = 0;
}

GUIState::GUIState(int32_t display)
    : m_SharedState(&GetGUISharedState()), m_DisplayIndex(display),
      m_CurrentEvent(QUARN_NEW_ARGS(InputEvent, kMemInput, display)), m_OwnsEvent(true)
{
}

GUIState::~GUIState()
{
    FreeTooltips();
    if (m_OwnsEvent)
        QUARN_DELETE(m_CurrentEvent, kMemInput);
}

void GUIState::FreeTooltips()
{
    GUIStateCpp::FreeText(m_MouseTooltip);
    GUIStateCpp::FreeText(m_KeyboardTooltip);
}

void GUIState::EnterOnGUI(ControlIDList* idList)
{
    m_ControlIDs = idList;
    m_Color = m_BackgroundColor = m_ContentColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    m_Enabled = 1;
    m_Changed = 0;
    m_Depth = 1;
    if (idList != nullptr)
        idList->Reset();
    ++m_OnGUIDepth;
}

void GUIState::LeaveOnGUI()
{
    // Tooltips last only until here, so whoever shows them has to read them before this call.
    FreeTooltips();
    m_ControlIDs = nullptr;
    --m_OnGUIDepth;
}

int32_t GUIState::GetControlID(int32_t hint, GUIFocusType focus, const Rectf& rect, bool withRect)
{
    if (m_ControlIDs == nullptr)
        return static_cast<int32_t>(m_SharedState->m_NextControlID++);
    const InputEventType type = m_CurrentEvent->type;
    // Returns before the mark moves or an id is spent, so asking during a used event leaves the
    // list as it was.
    if (type == InputEventType::Used)
        return -1;
    ControlIDList& list = *m_ControlIDs;
    const int32_t focusValue = static_cast<int32_t>(focus);
    const bool focusable = focusValue == 1 || focusValue > 2;

    int32_t id = 0;
    // The search starts behind the last match, so repeated hints match successive entries. With
    // entries A, B, C, asking for A, X, B matches A, appends X at index 3 and sets the mark to 4;
    // B is then not found either and gets a new id. The next pass with A, X, B finds all three.
    for (size_t i = list.mark; i < list.entries.size(); ++i)
    {
        if (list.entries[i].hint != hint)
            continue;
        list.mark = i + 1;
        id = list.entries[i].id;
        break;
    }
    // 0 can mean no match because the shared counter starts at 1.
    if (id == 0)
    {
        id = static_cast<int32_t>(m_SharedState->m_NextControlID++);
        ControlIDEntry entry;
        entry.hint = hint;
        entry.id = id;
        entry.focusable = focusable;
        list.entries.push_back(entry);
        list.mark = list.entries.size();
    }

    // Disabled controls still get their id but stay out of the Tab walk.
    if (type == InputEventType::KeyDown && m_Enabled == 1)
    {
        if (focusable)
        {
            // With focusable ids 11, 12, 13 and the focus on 12: 11 becomes first and previous, 12
            // ends the search, 13 becomes next, and last ends up at 13.
            if (list.state == KeyboardWalkState::KeyboardControlMet)
            {
                list.next = id;
                list.state = KeyboardWalkState::SuccessorMet;
            }
            else if (list.state == KeyboardWalkState::Searching)
            {
                if (list.first == -1)
                    list.first = id;
                if (id == m_KeyboardControl)
                {
                    list.state = KeyboardWalkState::KeyboardControlMet;
                    list.hasKeyboardControl = true;
                }
                else
                    list.previous = id;
            }
            list.last = id;
        }
        else if (id == m_KeyboardControl)
        {
            // A control outside the Tab walk can still hold the focus; the next focusable control
            // then becomes its successor.
            list.state = KeyboardWalkState::KeyboardControlMet;
            list.hasKeyboardControl = true;
        }
    }

    // Both paths above leave the mark just behind the entry in use, so mark - 1 is its index. A
    // layout pass keeps the rect stored earlier.
    if (withRect && type != InputEventType::Layout && type != InputEventType::Used && focusValue != 0 &&
        focusValue != 2)
        list.entries[list.mark - 1].rect = rect;
    return id;
}

void GUIState::SetHotControl(int32_t id)
{
    // The capture callback runs before the store, so during it GetHotControl still returns the
    // previous id.
    const GUIStateCallbacks& callbacks = GUIStateCpp::s_Callbacks;
    if (id == 0)
    {
        if (callbacks.removeCapture != nullptr)
            callbacks.removeCapture();
    }
    else if (callbacks.takeCapture != nullptr)
        callbacks.takeCapture();
    m_SharedState->m_HotControl = id;
}

void GUIState::SetChanged(bool changed)
{
    const int32_t value = changed ? 1 : 0;
    const bool differs = value != m_Changed;
    m_Changed = value;
    if (differs && GUIStateCpp::s_Callbacks.markGUIChanged != nullptr)
        GUIStateCpp::s_Callbacks.markGUIChanged();
}

InputEventType GUIState::FilteredEventType() const
{
    const InputEventType type = m_CurrentEvent->type;
    if (m_Enabled == 0)
    {
        if (type == InputEventType::Repaint || type == InputEventType::Layout || type == InputEventType::Used)
            return type;
        return InputEventType::Ignore;
    }
    // Outside the clip only presses, releases, drag-and-drop and context clicks are hidden; moves,
    // drags, keys and scrolling still come through.
    if (!m_CanvasGUIState.m_GUIClipState.IsMouseInside())
    {
        switch (type)
        {
        case InputEventType::MouseDown:
        case InputEventType::MouseUp:
        case InputEventType::DragUpdated:
        case InputEventType::DragPerform:
        case InputEventType::ContextClick:
            return InputEventType::Ignore;
        default:
            break;
        }
    }
    return type;
}

InputEventType GUIState::GetTypeForControl(int32_t controlID) const
{
    const int32_t hot = m_SharedState->m_HotControl;
    if (hot == 0)
        return FilteredEventType();
    const InputEventType type = m_CurrentEvent->type;
    const bool inside = m_CanvasGUIState.m_GUIClipState.IsMouseInside();
    // Relies on the numeric order of InputEventType: a new value's place in the enum decides
    // whether it skips the tests below.
    if (static_cast<int32_t>(type) > static_cast<int32_t>(InputEventType::MouseLeaveWindow))
        return type;
    if (GUIStateCpp::IsMouseType(type))
    {
        if (m_Enabled == 0)
            return InputEventType::Ignore;
        // While a control is hot it keeps getting mouse events outside the clip, so a drag can
        // leave its area; the others get them only inside.
        return inside || controlID == hot ? type : InputEventType::Ignore;
    }
    if (type == InputEventType::KeyDown || type == InputEventType::KeyUp || type == InputEventType::ScrollWheel)
    {
        if (m_Enabled == 0)
            return InputEventType::Ignore;
        if (controlID == hot || inside)
            return type;
        return controlID == m_KeyboardControl ? type : InputEventType::Ignore;
    }
    return type;
}

void GUIState::SetCurrentEvent(InputEvent* event)
{
    // The check for the same pointer keeps an owned event from being deleted and then made current
    // again. A passed event stays the caller's and must outlive its use here.
    if (event == nullptr || event == m_CurrentEvent)
        return;
    if (m_OwnsEvent)
        QUARN_DELETE(m_CurrentEvent, kMemInput);
    m_OwnsEvent = false;
    m_CurrentEvent = event;
}

void GUIState::SetMouseTooltip(const char16_t* text, size_t length)
{
    GUIStateCpp::FreeText(m_MouseTooltip);
    m_MouseTooltip = GUIStateCpp::CopyText(text, length);
}

void GUIState::SetKeyboardTooltip(const char16_t* text, size_t length)
{
    GUIStateCpp::FreeText(m_KeyboardTooltip);
    m_KeyboardTooltip = GUIStateCpp::CopyText(text, length);
}

void CreateGUIStates()
{
    using namespace GUIStateCpp;
    for (int32_t display = 0; display < kGUIDisplayCount; ++display)
        if (s_States[display] == nullptr)
            s_States[display] = QUARN_NEW_ARGS(GUIState, kMemInput, display);
}

void DestroyGUIStates()
{
    using namespace GUIStateCpp;
    for (GUIState*& state : s_States)
    {
        if (state != nullptr)
            QUARN_DELETE(state, kMemInput);
        state = nullptr;
    }
    if (s_SharedState != nullptr)
        QUARN_DELETE(s_SharedState, kMemInput);
    s_SharedState = nullptr;
    s_DisplayStackTop = -1;
}

bool HaveGUIStates()
{
    return GUIStateCpp::s_States[0] != nullptr;
}

GUIState* GetGUIStateOfDisplay(int32_t display)
{
    if (display < 0 || display >= kGUIDisplayCount)
        return nullptr;
    return GUIStateCpp::s_States[display];
}

GUIState& GetGUIState()
{
    using namespace GUIStateCpp;
    GUIState* state = GetGUIStateOfDisplay(GetCurrentGUIDisplayIndex());
    QUARN_ASSERT(state != nullptr); // the states exist while the GUI module is loaded
    return *state;
}

GUISharedState& GetGUISharedState()
{
    using namespace GUIStateCpp;
    // Made on first use, because the GUIState constructor already asks for it.
    if (s_SharedState == nullptr)
        s_SharedState = QUARN_NEW(GUISharedState, kMemInput);
    return *s_SharedState;
}

void PushGUIDisplay(int32_t display)
{
    GUIStateCpp::s_DisplayStack[++GUIStateCpp::s_DisplayStackTop] = display;
}

void PopGUIDisplay()
{
    if (GUIStateCpp::s_DisplayStackTop >= 0)
        --GUIStateCpp::s_DisplayStackTop;
}

int32_t GetCurrentGUIDisplayIndex()
{
    using namespace GUIStateCpp;
    return s_DisplayStackTop < 0 ? 0 : s_DisplayStack[s_DisplayStackTop];
}

void SetGUIStateCallbacks(const GUIStateCallbacks& callbacks)
{
    GUIStateCpp::s_Callbacks = callbacks;
}

const GUIStateCallbacks& GetGUIStateCallbacks()
{
    return GUIStateCpp::s_Callbacks;
}

int32_t NextKeyboardControl(ControlIDList* const* lists, size_t count, bool forward)
{
    if (count == 0)
        return 0;
    size_t focused = count;
    for (size_t i = 0; i < count; ++i)
        if (lists[i]->hasKeyboardControl)
        {
            focused = i;
            break;
        }
    if (forward)
    {
        if (focused < count && lists[focused]->next != -1)
            return lists[focused]->next;
        // Begins behind the focused list and wraps, reaching the focused list itself last: with 3
        // lists and the focus in list 2, the order is 0, 1, 2.
        const size_t start = focused < count ? (focused + 1) % count : 0;
        for (size_t step = 0; step < count; ++step)
        {
            const ControlIDList& list = *lists[(start + step) % count];
            if (list.first != -1)
                return list.first;
        }
        return 0;
    }
    if (focused < count && lists[focused]->previous != -1)
        return lists[focused]->previous;
    // The mirror of the forward case: with 3 lists and the focus in list 0, the order is 2, 1, 0.
    // Adding count before subtracting keeps the unsigned index from wrapping below zero.
    const size_t start = focused < count ? (focused + count - 1) % count : count - 1;
    for (size_t step = 0; step < count; ++step)
    {
        const ControlIDList& list = *lists[(start + count - step) % count];
        if (list.last != -1)
            return list.last;
    }
    return 0;
}
