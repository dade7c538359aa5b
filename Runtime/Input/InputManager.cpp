/*
 * Keeps the key, mouse and joystick state, steps the named axes from it and answers queries by
 * axis name. Input arrives through SetKeyState, SetJoystickPosition and the touch simulation;
 * UpdateAxes turns it into axis values, and InputEndFrame drops what belongs to a single frame.
 * That order matters, because ending the frame before the update would lose mouse movement and key
 * edges. Touches also become mouse buttons, a mouse position and GUI events, with the state of the
 * previous call kept to detect changes.
 */
#include "Runtime/Input/InputManager.h"

#include "PlatformDependent/iPhonePlayer/TouchInput.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"

#include <cfloat>
#include <cmath>
#include <cstring>

QUARN_IMPLEMENT_OBJECT(InputManager, 13, "", TypeFlags::None)

namespace InputManagerCpp
{
// Rounds up to whole 32-bit words: 33 codes would need two.
constexpr int32_t kKeyWordCount = (kKeyCodeCount + 31) / 32;
// Touches simulate mouse buttons 0..2; only buttons 0 and 1 produce GUI events.
constexpr int32_t kSimulatedButtonCount = 3;
// Movement below this (squared, in pixels) sends no mouse-move event.
constexpr float kMovementEpsilonSquared = 1e-6f;

ScreenHeightSource s_ScreenHeightSource = nullptr;
} // namespace InputManagerCpp

InputManager::InputManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_Axes(kMemInput), m_KeyHeld(kMemInput), m_KeyDownThisFrame(kMemInput),
      m_KeyUpThisFrame(kMemInput), m_JoystickAxes(kMemInput), m_InputString(kMemInput), m_CompositionString(kMemInput)
{
    using namespace InputManagerCpp;
    m_KeyHeld.resize(kKeyWordCount, 0u);
    m_KeyDownThisFrame.resize(kKeyWordCount, 0u);
    m_KeyUpThisFrame.resize(kKeyWordCount, 0u);
    m_JoystickAxes.reserve(kJoystickRowCount);
    for (int32_t row = 0; row < kJoystickRowCount; ++row)
    {
        m_JoystickAxes.push_back(dynamic_array<float>(kMemInput));
        m_JoystickAxes.back().resize(kJoystickAxisCount, 0.0f);
    }
    MakeDefaultAxes(*this);
}

void InputManager::InitializeClass()
{
    BuildKeyNameMap();
}

void InputManager::CleanupClass()
{
    CleanupKeyNameMap();
}

template <class TransferFunction> void InputManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    // The list has to be read before the upgrade below, which appends to it.
    transfer.Transfer(m_Axes, "m_Axes");
    if constexpr (TransferFunction::IsSafeReading())
    {
        // Settings from before the Submit and Cancel axes existed gain them.
        if (transfer.IsVersionAtMost(1))
            AppendSubmitCancelAxes(*this);
    }
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(InputManager)

void InputManager::Reset()
{
    Super::Reset();
    // MakeDefaultAxes only appends, so without the clear a reset of the 18 default axes would
    // leave 36.
    m_Axes.clear();
    m_CompositionString.clear();
    MakeDefaultAxes(*this);
}

// Runs the predicate on the axes of that name in list order and stops at the first true. The hash
// rejects most other names cheaply; the string comparison settles collisions. A null name matches
// nothing.
template <class Predicate> bool InputManager::AnyAxisNamed(const char* name, Predicate predicate) const
{
    if (name == nullptr)
        return false;
    const uint32_t hash = HashAxisName(name);
    for (const InputAxis& axis : m_Axes)
    {
        if (axis.GetNameHash() == hash && std::strcmp(axis.GetName().c_str(), name) == 0 && predicate(axis))
            return true;
    }
    return false;
}

float InputManager::GetAxis(const char* name) const
{
    float best = 0.0f;
    // The predicate returns false on purpose, so that the search visits all axes of the name. A
    // key axis at 0.4 and a stick at -0.7 give -0.7, sign included; on equal magnitudes the
    // earlier axis wins.
    AnyAxisNamed(name, [&best](const InputAxis& axis) {
        if (std::fabs(axis.GetValue()) > std::fabs(best))
            best = axis.GetValue();
        return false;
    });
    return best;
}

float InputManager::GetAxisRaw(const char* name) const
{
    float best = 0.0f;
    // The same search over the raw values: a held key counts as 1 or -1 from its first update,
    // whereas a joystick axis keeps its value after the dead zone.
    AnyAxisNamed(name, [&best](const InputAxis& axis) {
        if (std::fabs(axis.GetValueRaw()) > std::fabs(best))
            best = axis.GetValueRaw();
        return false;
    });
    return best;
}

bool InputManager::GetButton(const char* name) const
{
    return AnyAxisNamed(name, [this](const InputAxis& axis) {
        for (int key = 0; key < 4; ++key)
            if (IsKeyHeldOrDown(axis.GetKey(key)))
                return true;
        return false;
    });
}

bool InputManager::GetButtonDown(const char* name) const
{
    // Tests the edge bits, so the answer stays true until InputEndFrame, however often it is
    // asked.
    return AnyAxisNamed(name, [this](const InputAxis& axis) {
        if (!axis.IsKeyAxis())
            return false;
        for (int key = 0; key < 4; ++key)
            if (TestBit(m_KeyDownThisFrame, axis.GetKey(key)))
                return true;
        return false;
    });
}

bool InputManager::GetButtonUp(const char* name) const
{
    return AnyAxisNamed(name, [this](const InputAxis& axis) {
        if (!axis.IsKeyAxis())
            return false;
        for (int key = 0; key < 4; ++key)
            if (TestBit(m_KeyUpThisFrame, axis.GetKey(key)))
                return true;
        return false;
    });
}

bool InputManager::HasAxisOrButton(const char* name) const
{
    return AnyAxisNamed(name, [](const InputAxis&) { return true; });
}

bool InputManager::GetAnyKey() const
{
    for (size_t i = 0; i < m_KeyHeld.size(); ++i)
    {
        // The second set catches a key that was pressed and released within the same frame.
        if ((m_KeyHeld[i] | m_KeyDownThisFrame[i]) != 0)
            return true;
    }
    return false;
}

void InputManager::SetKeyState(int32_t code, bool down)
{
    if (code < 0 || code >= kKeyCodeCount)
        return;
    // The low five bits select the bit and the rest the word: code 70 is bit 6 of word 2.
    const uint32_t bit = 1u << (code & 31);
    uint32_t& held = m_KeyHeld[code >> 5];
    if (down)
    {
        // Only a change from up to down records an edge, so repeated down reports do not count as
        // new presses. A press and release in one frame leave both edge bits set.
        if ((held & bit) == 0)
            m_KeyDownThisFrame[code >> 5] |= bit;
        held |= bit;
    }
    else
    {
        if ((held & bit) != 0)
            m_KeyUpThisFrame[code >> 5] |= bit;
        held &= ~bit;
    }
}

void InputManager::SetJoystickPosition(int32_t row, int32_t axis, float value)
{
    if (row < 0 || row >= static_cast<int32_t>(m_JoystickAxes.size()) || axis < 0 ||
        axis >= static_cast<int32_t>(m_JoystickAxes[row].size()))
        return;
    // Row 0 holds the combination of the others, so a value written to it lasts only until the
    // next UpdateAxes.
    m_JoystickAxes[row][axis] = value;
    m_CombinedJoystickAxesStale = true;
}

float InputManager::GetJoystickPosition(int32_t row, int32_t axis) const
{
    if (row < 0 || row >= static_cast<int32_t>(m_JoystickAxes.size()) || axis < 0 ||
        axis >= static_cast<int32_t>(m_JoystickAxes[row].size()))
        return 0.0f;
    return m_JoystickAxes[row][axis];
}

void InputManager::ClearBits(KeyBits& bits)
{
    for (uint32_t& word : bits)
        word = 0;
}

// Held keys are forgotten without an up edge, so a key reported down again afterwards counts as a
// new press. The mouse position is kept. Row 0 is zeroed with the other rows and therefore still
// agrees with them.
void InputManager::ResetInputAxes()
{
    for (InputAxis& axis : m_Axes)
        axis.ResetValue();
    ClearBits(m_KeyHeld);
    ClearBits(m_KeyDownThisFrame);
    ClearBits(m_KeyUpThisFrame);
    for (dynamic_array<float>& row : m_JoystickAxes)
        for (float& value : row)
            value = 0.0f;
    m_MouseDelta = Vector2f();
    m_MouseScrollDelta = Vector2f();
}

void InputManager::Update()
{
    const TimeManager* time = GetTimeManagerIfExists();
    // Without a time manager dt is 0: key axes stop ramping, but mouse and joystick axes still
    // follow their input.
    UpdateAxes(time != nullptr ? time->GetDeltaTime() : 0.0f);
}

void InputManager::UpdateAxes(float dt)
{
    // Row 0 depends on the rows alone: without a write since the last combination it holds it already.
    if (m_CombinedJoystickAxesStale)
        RecomputeCombinedJoystickAxes();
    // The axes come after the combination because those with joyNum 0 read row 0.
    for (InputAxis& axis : m_Axes)
        axis.Update(*this, dt);
}

void InputManager::RecomputeCombinedJoystickAxes()
{
    // Row 0 holds, per axis, the reading of largest magnitude over all joysticks; the lower-numbered
    // joystick wins ties.
    m_CombinedJoystickAxesStale = false;
    dynamic_array<float>& combined = m_JoystickAxes[0];
    for (float& value : combined)
        value = 0.0f;
    // Starts at row 1 so that the result never feeds itself. Readings of 0.3 and -0.8 combine to
    // -0.8.
    for (size_t row = 1; row < m_JoystickAxes.size(); ++row)
    {
        const dynamic_array<float>& readings = m_JoystickAxes[row];
        const size_t count = readings.size() < combined.size() ? readings.size() : combined.size();
        for (size_t i = 0; i < count; ++i)
        {
            if (std::fabs(readings[i]) > std::fabs(combined[i]))
                combined[i] = readings[i];
        }
    }
}

// Held keys, joystick readings and the mouse position persist into the next frame. Anything that
// asks for key edges, mouse deltas or typed text has to run before this call.
void InputManager::InputEndFrame()
{
    ClearBits(m_KeyDownThisFrame);
    ClearBits(m_KeyUpThisFrame);
    m_MouseDelta = Vector2f();
    m_MouseScrollDelta = Vector2f();
    m_InputString.clear();
}

void InputManager::SimulateMouseWithTouches(int32_t display)
{
    using namespace InputManagerCpp;
    const int32_t active = static_cast<int32_t>(GetActiveTouchCount());
    bool buttonDown[kSimulatedButtonCount];
    for (int32_t i = 0; i < kSimulatedButtonCount; ++i)
    {
        // The number of active touches decides the buttons: two touches hold 0 and 1. When one
        // lifts, button 1 is released, because it lies below the last count but no longer below
        // the current one. Buttons above both counts are left alone.
        buttonDown[i] = i < active;
        // Turning the setting off skips only the key state; the position and the GUI events below
        // are still produced.
        if (!m_SimulateMouseWithTouches)
            continue;
        if (i < active)
            SetKeyState(kMouseButtonKeyCode + i, true);
        else if (i < m_LastActiveTouchCount)
            SetKeyState(kMouseButtonKeyCode + i, false);
    }
    m_LastActiveTouchCount = active;

    const uint32_t count = GetTouchCount();
    float sumX = 0.0f;
    float sumY = 0.0f;
    for (uint32_t i = 0; i < count; ++i)
    {
        Touch touch;
        GetTouch(i, touch);
        // A cancelled touch throws the simulated mouse far off screen, so nothing stays hovered.
        if (touch.phase == TouchPhase::Canceled)
        {
            sumX = sumY = FLT_MAX;
            break;
        }
        if (touch.type == TouchType::Indirect)
            continue;
        sumX += touch.positionX;
        sumY += touch.positionY;
    }
    // With no touches the last position stays, so a release sent later still carries the place of
    // the last touch.
    if (count > 0)
    {
        const float scale = 1.0f / static_cast<float>(count);
        const Vector2f position(sumX * scale, sumY * scale);
        m_MousePosition = position;
        // Measured from the saved position, since m_MousePosition already holds the new one.
        m_MouseDelta = Vector2f(position.x - m_LastSimulatedPosition.x, position.y - m_LastSimulatedPosition.y);
        m_MouseScrollDelta = Vector2f();
        m_LastSimulatedPosition = position;
    }
    SendSimulatedMouseEvents(display, buttonDown);
}

InputEvent InputManager::MakeSimulatedMouseEvent(int32_t display) const
{
    InputEvent event(display);
    // Input positions count up from the bottom and GUI positions down from the top: at height
    // 1080, y 80 becomes 1000.
    event.mousePosition = Vector2f(m_MousePosition.x, GetScreenHeightForInput() - m_MousePosition.y);
    event.delta = m_MouseDelta;
    event.pressure = 1.0f;
    event.clickCount = 1;
    const uint32_t active = GetActiveTouchCount();
    // Uses the highest tap count among the active touches, but at least 1.
    for (uint32_t i = 0; i < active; ++i)
    {
        Touch touch;
        if (GetTouch(i, touch) && touch.tapCount > event.clickCount)
            event.clickCount = touch.tapCount;
    }
    return event;
}

void InputManager::SendSimulatedMouseEvents(int32_t display, const bool buttonDown[3])
{
    using namespace InputManagerCpp;
    GUIEventManager& queue = GetGUIEventManager();
    const float movement = m_MouseDelta.x * m_MouseDelta.x + m_MouseDelta.y * m_MouseDelta.y +
                           m_MouseScrollDelta.x * m_MouseScrollDelta.x + m_MouseScrollDelta.y * m_MouseScrollDelta.y;
    // Both sides are squared, which saves a root; the threshold amounts to 0.001 pixels. A jump to
    // FLT_MAX overflows to infinity here and still counts as movement.
    if (movement > kMovementEpsilonSquared)
    {
        InputEvent event = MakeSimulatedMouseEvent(display);
        event.type = InputEventType::MouseMove;
        event.button = 0;
        // A drag needs the button down in this call and in the previous one, so movement in the
        // call that presses it is still a plain move. When both buttons qualify, button 1 is
        // reported.
        if (buttonDown[0] && m_SimulatedButtonDown[0])
            event.type = InputEventType::MouseDrag;
        if (buttonDown[1] && m_SimulatedButtonDown[1])
        {
            event.type = InputEventType::MouseDrag;
            event.button = 1;
        }
        // Queued ahead of the button events, so the GUI sees the pointer arrive before the press
        // or release there.
        queue.QueueEvent(event);
    }
    for (int32_t button = 0; button < 2; ++button)
    {
        // Only a change sends an event, and the new state is stored at once so that the next call
        // does not repeat it.
        if (buttonDown[button] != m_SimulatedButtonDown[button])
        {
            QueueSimulatedMouseButtonEvent(display, button, buttonDown[button]);
            m_SimulatedButtonDown[button] = buttonDown[button];
        }
    }
}

void InputManager::QueueSimulatedMouseButtonEvent(int32_t display, int32_t button, bool down)
{
    GUIEventManager& queue = GetGUIEventManager();
    InputEvent event = MakeSimulatedMouseEvent(display);
    event.button = button;
    event.type = down ? InputEventType::MouseDown : InputEventType::MouseUp;
    // The release at the real position goes first, so it can reach what lies under the touch
    // before the pointer is moved away.
    queue.QueueEvent(event);
    if (!down)
    {
        // A second release far off screen ends any hover state the GUI keeps for the last position.
        InputEvent away(display);
        away.type = InputEventType::MouseUp;
        away.mousePosition = Vector2f(FLT_MAX, FLT_MAX);
        queue.QueueEvent(away);
    }
}

InputManager& GetInputManager()
{
    // Dereferences the slot's manager, so one must be registered; GetInputManagerPtr hands out the
    // pointer for callers that have to test it.
    return *static_cast<InputManager*>(GetManagerFromContext(kInputManagerSlot));
}

InputManager* GetInputManagerPtr()
{
    return static_cast<InputManager*>(GetManagerPtrFromContext(kInputManagerSlot));
}

void SetScreenHeightSource(ScreenHeightSource source)
{
    InputManagerCpp::s_ScreenHeightSource = source;
}

float GetScreenHeightForInput()
{
    using namespace InputManagerCpp;
    // With no source the height is 0, and the flip in MakeSimulatedMouseEvent then merely negates
    // y.
    return s_ScreenHeightSource != nullptr ? s_ScreenHeightSource() : 0.0f;
}
