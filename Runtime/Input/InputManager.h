#pragma once
// InputManager (class ID 13): turns raw input into what game code asks for. It keeps the frame's
// state of the 670 key codes (held, pressed this frame, released this frame), the mouse position,
// movement and scroll, 16 joysticks of 28 axes, the characters typed this frame, and the named
// virtual axes (InputAxis) that combine them. On this touch device the mouse is simulated from
// the frame's touches. A global game manager in slot 1 of the manager table; its axis list is a
// persistent setting. Threads: main thread.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Input/InputAxis.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntries.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

// Per frame: the platform's touch processing calls SimulateMouseWithTouches, the EarlyUpdate step
// calls Update, scripts read, PostLateUpdate calls InputEndFrame.
class InputManager final : public GlobalGameManager
{
    QUARN_DECLARE_OBJECT(InputManager, GlobalGameManager)
    // Version 2: "m_Axes", a vector of InputAxis (version 3).
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    static constexpr int32_t kMaxJoysticks = 16;
    static constexpr int32_t kJoystickAxisCount = 28;

    InputManager(MemLabelId label, ObjectCreationMode mode);

    // The key-name table lives from class registration to shutdown.
    static void InitializeClass();
    static void CleanupClass();

    // --- overrides ---
    // Axes emptied, composition text emptied, the default axes made again.
    void Reset() override;
    void CheckConsistency() override { ResetInputAxes(); }

    // --- queries by axis name (case-sensitive; unknown names give 0 or false, silently) ---
    // The value of largest magnitude among the axes of that name; the earliest wins a tie.
    float GetAxis(const char* name) const;
    // The same over the raw values of key axes (the value for the other kinds).
    float GetAxisRaw(const char* name) const;
    // Any axis of that name has a key held or pressed this frame.
    bool GetButton(const char* name) const;
    bool GetButtonDown(const char* name) const;
    bool GetButtonUp(const char* name) const;
    bool GetAnyKey() const;
    // Whether an axis of that name exists.
    bool HasAxisOrButton(const char* name) const;

    // --- key codes (out-of-range codes read false) ---
    bool GetKey(int32_t code) const { return IsKeyHeldOrDown(code); }
    bool GetKeyDown(int32_t code) const { return TestBit(m_KeyDownThisFrame, code); }
    bool GetKeyUp(int32_t code) const { return TestBit(m_KeyUpThisFrame, code); }
    bool GetMouseButton(int32_t button) const { return GetKey(kMouseButtonKeyCode + button); }
    bool GetMouseButtonDown(int32_t button) const { return GetKeyDown(kMouseButtonKeyCode + button); }
    bool GetMouseButtonUp(int32_t button) const { return GetKeyUp(kMouseButtonKeyCode + button); }
    bool IsKeyHeldOrDown(int32_t code) const { return TestBit(m_KeyHeld, code) || TestBit(m_KeyDownThisFrame, code); }

    // --- writers (the platform layer, the XR input layer, the script API) ---
    // A code going down is pressed this frame unless it was held; going up is released this frame
    // if it was held. Codes outside 0..669 are ignored.
    void SetKeyState(int32_t code, bool down);
    // Row 0..16 (0: the combination of all joysticks, which Update recomputes), axis 0..27; other
    // positions are ignored.
    void SetJoystickPosition(int32_t row, int32_t axis, float value);
    float GetJoystickPosition(int32_t row, int32_t axis) const;
    // Every axis value, key set, joystick value and mouse movement to 0; position and typed text kept.
    void ResetInputAxes();
    // The per-frame axis step, by the time manager's active delta time.
    void Update();
    // The axis step with an explicit delta (Update's body): the combined joystick row, then the axes.
    void UpdateAxes(float dt);
    // Row 0 from the other rows alone (the XR input layer's, while the world is stopped and the axis
    // step does not run).
    void RecomputeCombinedJoystickAxes();
    // Clears the frame's presses and releases, mouse movement and scroll and the typed text.
    void InputEndFrame();
    // Mouse buttons 0..2 and the mouse position from the platform's touch snapshot, and the GUI
    // mouse events that follow from them. Before the player loop, every frame.
    void SimulateMouseWithTouches(int32_t display);

    // --- plain state ---
    const Vector2f& GetMousePosition() const { return m_MousePosition; }
    void SetMousePosition(const Vector2f& position) { m_MousePosition = position; }
    const Vector2f& GetMouseDelta() const { return m_MouseDelta; }
    void SetMouseDelta(const Vector2f& delta) { m_MouseDelta = delta; }
    const Vector2f& GetMouseScrollDelta() const { return m_MouseScrollDelta; }
    void SetMouseScrollDelta(const Vector2f& delta) { m_MouseScrollDelta = delta; }
    const core::string& GetInputString() const { return m_InputString; }
    void AppendInputCharacter(char character) { m_InputString.push_back(character); }
    const core::string& GetCompositionString() const { return m_CompositionString; }
    void SetCompositionString(const char* text) { m_CompositionString = text; }
    const Vector2f& GetCompositionCursorPos() const { return m_CompositionCursorPos; }
    void SetCompositionCursorPos(const Vector2f& position) { m_CompositionCursorPos = position; }
    int32_t GetIMECompositionMode() const { return m_IMECompositionMode; }
    void SetIMECompositionMode(int32_t mode) { m_IMECompositionMode = mode; }
    bool GetTextFieldInput() const { return m_TextFieldInput; }
    void SetTextFieldInput(bool input) { m_TextFieldInput = input; }
    bool GetSimulateMouseWithTouches() const { return m_SimulateMouseWithTouches; }
    void SetSimulateMouseWithTouches(bool simulate) { m_SimulateMouseWithTouches = simulate; }
    // The application's quit request: the player frame reads and clears it.
    void RequestQuit(int32_t exitCode) { m_QuitRequested = m_QuitWanted = true; m_ExitCode = exitCode; }
    bool IsQuitRequested() const { return m_QuitRequested; }
    bool IsQuitWanted() const { return m_QuitWanted; }
    int32_t GetExitCode() const { return m_ExitCode; }
    void ClearQuitRequest() { m_QuitRequested = m_QuitWanted = false; m_ExitCode = 0; }
    // Touches are supported on every device this player runs on.
    bool IsTouchSupported() const { return true; }

    dynamic_array<InputAxis>& GetAxes() { return m_Axes; }
    const dynamic_array<InputAxis>& GetAxes() const { return m_Axes; }

protected:
    ~InputManager() override = default;

private:
    using KeyBits = dynamic_array<uint32_t>;
    static bool TestBit(const KeyBits& bits, int32_t code)
    {
        return code >= 0 && code < kKeyCodeCount && (bits[code >> 5] & (1u << (code & 31))) != 0;
    }
    static void ClearBits(KeyBits& bits);
    template <class Predicate> bool AnyAxisNamed(const char* name, Predicate predicate) const;
    void SendSimulatedMouseEvents(int32_t display, const bool buttonDown[3]);
    void QueueSimulatedMouseButtonEvent(int32_t display, int32_t button, bool down);
    struct InputEvent MakeSimulatedMouseEvent(int32_t display) const;

    dynamic_array<InputAxis> m_Axes;
    KeyBits m_KeyHeld;
    KeyBits m_KeyDownThisFrame;
    KeyBits m_KeyUpThisFrame;
    Vector2f m_MouseDelta;
    Vector2f m_MouseScrollDelta;
    Vector2f m_MousePosition; // screen pixels, origin at the bottom left
    dynamic_array<dynamic_array<float>> m_JoystickAxes; // 17 rows of 28
    bool m_CombinedJoystickAxesStale = true; // a row was written since row 0 was last combined
    core::string m_InputString;
    core::string m_CompositionString;
    Vector2f m_CompositionCursorPos;
    int32_t m_IMECompositionMode = 0;
    bool m_TextFieldInput = false;
    bool m_QuitRequested = false;
    bool m_QuitWanted = false;
    int32_t m_ExitCode = 0;
    bool m_SimulateMouseWithTouches = true;

    // What the touch simulation remembers between frames.
    int32_t m_LastActiveTouchCount = 0;
    Vector2f m_LastSimulatedPosition;
    bool m_SimulatedButtonDown[2] = {false, false};
};

// The input manager of the manager table (slot 1); it must exist.
InputManager& GetInputManager();
// Null when the table holds none.
InputManager* GetInputManagerPtr();

// The axis lists a new manager starts with: the 15 defaults, then the Submit and Cancel axes.
void MakeDefaultAxes(InputManager& manager);
// Appends "Submit", "Submit", "Cancel" (also given to settings older than version 2).
void AppendSubmitCancelAxes(InputManager& manager);
// The game pad axes, for a desktop's scripted pads (unless an axis named "Pad Left X" exists
// already), over a game controller's axis and button numbers: "Pad Left X", "Pad Left Y", "Pad Right
// X", "Pad Right Y" (joystick axes 0 to 3, the y axes read inverted), "Pad Left Trigger" (axis 10),
// "Pad Right Trigger" (axis 11, read inverted), "Pad DPad X" (axes 5 and 7, the left one inverted),
// "Pad DPad Y" (axes 4 and 6, the down one inverted), and "Pad Button 0" to "Pad Button 8" (joystick
// 1's buttons 0, 14, 13, 15, 12, 8, 9, 10 and 11, 1 while held). Joystick axes pass their values
// unchanged: no dead zone, sensitivity 1.
void AppendPadAxes(InputManager& manager);

// The screen height in pixels that flips the y of simulated GUI mouse events (GUI events count y
// from the top). Until the screen manager exists the host tells it through this seam; 0 before.
using ScreenHeightSource = float (*)();
void SetScreenHeightSource(ScreenHeightSource source);
float GetScreenHeightForInput();
